/* The Plural-Forms rule of a catalog: parsed once into a few bytes of code,
 * then evaluated for any count, with the answers of GNU ngettext.
 *
 * C99, C library only; compiles as C and as C++. A rule is the value of the
 * Plural-Forms header field, "nplurals=3; plural=(n==1 ? 0 : ...);".
 * mkt_plural_compile turns it into code in a buffer the caller provides and
 * allocates nothing; the evaluators read that code and nothing else. The
 * common rules (Germanic, French, Slavic, Baltic, Romanian, Arabic, Irish
 * and others) are recognised and evaluated natively, in a few instructions. Counts
 * and every step of the arithmetic are unsigned long, wrapping as C does.
 *
 * docs/plurals.md gives the grammar, the limits and the two rules for
 * counts that have no form (division by zero, an index out of range). */
#ifndef MKT_PLURAL_H
#define MKT_PLURAL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The longest rule accepted, in bytes: the archive's field limit. */
#define MKT_PLURAL_MAX_LENGTH 1023
/* How deeply parentheses, '!' and the middle operands of '?:' may nest. The
 * else branches of a chain "a ? x : b ? y : z" do not nest. */
#define MKT_PLURAL_MAX_DEPTH 32
/* Bytes that hold the code of any rule that mkt_plural_compile accepts: no
 * token of a rule makes more than three bytes of code per character, and the
 * number of forms takes at most ten. */
#define MKT_PLURAL_CODE_CAPACITY (3 * MKT_PLURAL_MAX_LENGTH + 16)

/* Why a rule was refused: a fixed English sentence and the 1-based byte
 * column in the rule where the fault lies (length + 1 for "at the end"). */
typedef struct mkt_plural_error {
    const char* message;
    size_t column;
} mkt_plural_error;

/* Parses the length bytes at text (no terminating zero needed) and writes
 * its code to code[0..capacity). Returns the size of the code, which may
 * exceed capacity (snprintf-style: nothing usable is written then, and
 * MKT_PLURAL_CODE_CAPACITY always suffices); code may be null when capacity
 * is 0. Returns 0 when the rule does not parse and fills *error (if not
 * null). */
size_t mkt_plural_compile(const char* text, size_t length, unsigned char* code, size_t capacity,
                          mkt_plural_error* error);

/* REQUIRES for the three below: code and size as mkt_plural_compile returned
 * them. (Other bytes give some answer, and nothing beyond size is read.) */

/* nplurals: the number of forms, at least 1. */
unsigned long mkt_plural_count(const unsigned char* code, size_t size);

/* The value of the plural expression for n, stored in *value. Returns 1, or
 * 0 when the evaluation divides by zero (then *value is 0): ngettext crashes
 * on those. The value may be nplurals or more. */
int mkt_plural_value(const unsigned char* code, size_t size, unsigned long n, unsigned long* value);

/* The same value computed by running the stack code alone, as for a rule
 * that mkt_plural_compile does not recognise: the reference that the native
 * evaluation of the common rules is held equal to. */
int mkt_plural_value_reference(const unsigned char* code, size_t size, unsigned long n,
                               unsigned long* value);

/* The form for n, always below nplurals: the value of the expression, or
 * form 0 when the value is out of range (as ngettext does) or the
 * evaluation divides by zero. */
unsigned long mkt_plural_form(const unsigned char* code, size_t size, unsigned long n);

#ifdef __cplusplus
}
#endif

#endif
