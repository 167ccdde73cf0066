/* Parser of Plural-Forms rules into stack code, and its evaluator.
 *
 * Code layout, all from one mkt_plural_compile call:
 *   code := count op*
 *   count := varint            nplurals, at least 1
 *   op := N                    push n
 *       | CONST varint         push a constant
 *       | NOT | BOOL           top := !top, top := top != 0
 *       | MUL | DIV | MOD | ADD | SUB | LT | GT | LE | GE | EQ | NE
 *                              pop b, pop a, push a OP b
 *       | AND_JUMP off16       top == 0: keep it and jump, else pop
 *       | OR_JUMP off16        top != 0: top := 1 and jump, else pop
 *       | FALSE_JUMP off16     pop; jump when it was 0
 *       | JUMP off16           jump
 *       | NATIVE id            no effect on the stack; only first, see below
 * varint is little-endian base 128; off16 is a forward distance in bytes
 * from the end of the operand, low byte first. The code ends with the one
 * value of the expression on the stack.
 *
 * The rules most catalogs use are recognised when compiled: their stack code
 * is compared with that of each rule in native_rules, so that spelling,
 * blanks and redundant parentheses do not matter. The code of a recognised
 * rule starts with NATIVE and the rule's number, and mkt_plural_value then
 * computes the value in C instead of running the stack code, which stays in
 * place and gives the same answers (mkt_plural_value_reference runs it). */
#include "mkt_plural.h"

#include <limits.h>
#include <string.h>

enum {
    MKT_PLURAL_OP_N = 1,
    MKT_PLURAL_OP_CONST,
    MKT_PLURAL_OP_NOT,
    MKT_PLURAL_OP_BOOL,
    MKT_PLURAL_OP_MUL,
    MKT_PLURAL_OP_DIV,
    MKT_PLURAL_OP_MOD,
    MKT_PLURAL_OP_ADD,
    MKT_PLURAL_OP_SUB,
    MKT_PLURAL_OP_LT,
    MKT_PLURAL_OP_GT,
    MKT_PLURAL_OP_LE,
    MKT_PLURAL_OP_GE,
    MKT_PLURAL_OP_EQ,
    MKT_PLURAL_OP_NE,
    MKT_PLURAL_OP_AND_JUMP,
    MKT_PLURAL_OP_OR_JUMP,
    MKT_PLURAL_OP_FALSE_JUMP,
    MKT_PLURAL_OP_JUMP,
    MKT_PLURAL_OP_NATIVE
};

/* The rules evaluated natively, numbered from 1. */
enum {
    MKT_PLURAL_NATIVE_ZERO = 1,
    MKT_PLURAL_NATIVE_NOT_ONE,
    MKT_PLURAL_NATIVE_ABOVE_ONE,
    MKT_PLURAL_NATIVE_TWO_OR_MORE,
    MKT_PLURAL_NATIVE_RUSSIAN,
    MKT_PLURAL_NATIVE_POLISH,
    MKT_PLURAL_NATIVE_CZECH,
    MKT_PLURAL_NATIVE_LITHUANIAN,
    MKT_PLURAL_NATIVE_LATVIAN,
    MKT_PLURAL_NATIVE_ROMANIAN,
    MKT_PLURAL_NATIVE_SLOVENIAN,
    MKT_PLURAL_NATIVE_ARABIC,
    MKT_PLURAL_NATIVE_ARABIC_99,
    MKT_PLURAL_NATIVE_IRISH,
    MKT_PLURAL_NATIVE_END
};
/* The stack code of each native rule, without its count, as
 * mkt_plural_compile writes it for the rule in the comment. */
#define MKT_PLURAL_NATIVE_CODE_MAX 96
struct native_rule {
    unsigned char size;
    unsigned char code[MKT_PLURAL_NATIVE_CODE_MAX];
};
static const struct native_rule native_rules[MKT_PLURAL_NATIVE_END - 1] = {
    /* 0 */
    {2, {2, 0}},
    /* n != 1 */
    {4, {1, 2, 1, 15}},
    /* n > 1 */
    {4, {1, 2, 1, 11}},
    /* n >= 2 */
    {4, {1, 2, 2, 13}},
    /* n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2 */
    {76, {1,  2, 10,  7, 2,  1,  14, 16, 8, 0,  1, 2,   100, 7,  2,  11, 15, 4, 18,
          5,  0, 2,   0, 19, 50, 0,  1,  2, 10, 7, 2,   2,   13, 16, 8,  0,  1, 2,
          10, 7, 2,   4, 12, 4,  16, 19, 0, 1,  2, 100, 7,   2,  10, 10, 17, 8, 0,
          1,  2, 100, 7, 2,  20, 13, 4,  4, 18, 5, 0,   2,   1,  19, 2,  0,  2, 2}},
    /* n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2 */
    {62, {1, 2, 1, 14,  18, 5, 0,  2,  0, 19, 50, 0, 1, 2, 10,  7,  2, 2,  13, 16, 8,
          0, 1, 2, 10,  7,  2, 4,  12, 4, 16, 19, 0, 1, 2, 100, 7,  2, 10, 10, 17, 8,
          0, 1, 2, 100, 7,  2, 20, 13, 4, 4,  18, 5, 0, 2, 1,   19, 2, 0,  2,  2}},
    /* (n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2 */
    {34, {1, 2, 1, 14, 18, 5,  0, 2,  0, 19, 22, 0, 1,  2, 2, 13, 16,
          5, 0, 1, 2,  4,  12, 4, 18, 5, 0,  2,  1, 19, 2, 0, 2,  2}},
    /* n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2 */
    {65, {1, 2,  10, 7, 2,   1, 14, 16, 8,  0, 1,  2,  100, 7, 2, 11, 15,  4, 18, 5,  0,  2,
          0, 19, 39, 0, 1,   2, 10, 7,  2,  2, 13, 16, 19,  0, 1, 2,  100, 7, 2,  10, 10, 17,
          8, 0,  1,  2, 100, 7, 2,  20, 13, 4, 4,  18, 5,   0, 2, 1,  19,  2, 0,  2,  2}},
    /* n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2 */
    {40, {1, 2, 10, 7,  2,  1, 14, 16, 8, 0,  1,  2, 100, 7, 2, 11, 15, 4, 18, 5,
          0, 2, 0,  19, 14, 0, 1,  2,  0, 15, 18, 5, 0,   2, 1, 19, 2,  0, 2,  2}},
    /* n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2 */
    {48, {1, 2,  1,  14, 18, 5, 0, 2,   0, 19, 36, 0,  1, 2, 0,  14, 17, 19, 0, 1,  2, 100, 7, 2,
          0, 11, 16, 8,  0,  1, 2, 100, 7, 2,  20, 10, 4, 4, 18, 5,  0,  2,  1, 19, 2, 0,   2, 2}},
    /* n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3 */
    {58, {1, 2,  100, 7, 2, 1, 14, 18, 5,  0, 2, 0, 19,  43, 0, 1, 2,  100, 7, 2,
          2, 14, 18,  5, 0, 2, 1,  19, 28, 0, 1, 2, 100, 7,  2, 3, 14, 17,  8, 0,
          1, 2,  100, 7, 2, 4, 14, 4,  18, 5, 0, 2, 2,   19, 2, 0, 2,  3}},
    /* n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5 */
    {79, {1,  2,  0,  14, 18,  5, 0, 2,  0,   19, 67, 0,  1,  2,  1,  14, 18, 5, 0,   2,
          1,  19, 55, 0,  1,   2, 2, 14, 18,  5,  0,  2,  2,  19, 43, 0,  1,  2, 100, 7,
          2,  3,  13, 16, 8,   0, 1, 2,  100, 7,  2,  10, 12, 4,  18, 5,  0,  2, 3,   19,
          17, 0,  1,  2,  100, 7, 2, 11, 13,  18, 5,  0,  2,  4,  19, 2,  0,  2, 5}},
    /* n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 && n%100<=99 ? 4 : 5
     */
    {90,
     {1,  2, 0,   14, 18, 5,   0,  2, 0,  19, 78, 0,  1, 2,  1,  14,  18, 5, 0,   2,  1,  19, 66,
      0,  1, 2,   2,  14, 18,  5,  0, 2,  2,  19, 54, 0, 1,  2,  100, 7,  2, 3,   13, 16, 8,  0,
      1,  2, 100, 7,  2,  10,  12, 4, 18, 5,  0,  2,  3, 19, 28, 0,   1,  2, 100, 7,  2,  11, 13,
      16, 8, 0,   1,  2,  100, 7,  2, 99, 12, 4,  18, 5, 0,  2,  4,   19, 2, 0,   2,  5}},
    /* n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 :(n>6 && n<11) ? 3 : 4 */
    {66, {1,  2, 1, 14, 18, 5,  0,  2, 0, 19, 54, 0, 1,  2, 2,  14, 18, 5,  0, 2,  1,  19,
          42, 0, 1, 2,  2,  11, 16, 5, 0, 1,  2,  7, 10, 4, 18, 5,  0,  2,  2, 19, 22, 0,
          1,  2, 6, 11, 16, 5,  0,  1, 2, 11, 10, 4, 18, 5, 0,  2,  3,  19, 2, 0,  2,  4}},
};

/* The number of the native rule whose stack code is code[0..size), or 0. */
static unsigned native_rule_of(const unsigned char* code, size_t size) {
    unsigned i;
    for (i = 0; i < MKT_PLURAL_NATIVE_END - 1; ++i)
        if (native_rules[i].size == size && memcmp(native_rules[i].code, code, size) == 0)
            return i + 1;
    return 0;
}

/* The value of native rule number rule for n (the stack code's very
 * answer: none of these rules divides). */
static unsigned long native_value(unsigned rule, unsigned long n) {
    switch (rule) {
    case MKT_PLURAL_NATIVE_ZERO:
        return 0;
    case MKT_PLURAL_NATIVE_NOT_ONE:
        return n != 1;
    case MKT_PLURAL_NATIVE_ABOVE_ONE:
        return n > 1;
    case MKT_PLURAL_NATIVE_TWO_OR_MORE:
        return n >= 2;
    case MKT_PLURAL_NATIVE_RUSSIAN:
        return n % 10 == 1 && n % 100 != 11                                    ? 0
               : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20) ? 1
                                                                               : 2;
    case MKT_PLURAL_NATIVE_POLISH:
        return n == 1 ? 0 : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20) ? 1 : 2;
    case MKT_PLURAL_NATIVE_CZECH:
        return n == 1 ? 0 : n >= 2 && n <= 4 ? 1 : 2;
    case MKT_PLURAL_NATIVE_LITHUANIAN:
        return n % 10 == 1 && n % 100 != 11                     ? 0
               : n % 10 >= 2 && (n % 100 < 10 || n % 100 >= 20) ? 1
                                                                : 2;
    case MKT_PLURAL_NATIVE_LATVIAN:
        return n % 10 == 1 && n % 100 != 11 ? 0 : n != 0 ? 1 : 2;
    case MKT_PLURAL_NATIVE_ROMANIAN:
        return n == 1 ? 0 : n == 0 || (n % 100 > 0 && n % 100 < 20) ? 1 : 2;
    case MKT_PLURAL_NATIVE_SLOVENIAN:
        return n % 100 == 1 ? 0 : n % 100 == 2 ? 1 : n % 100 == 3 || n % 100 == 4 ? 2 : 3;
    case MKT_PLURAL_NATIVE_ARABIC:
        return n == 0                          ? 0
               : n == 1                        ? 1
               : n == 2                        ? 2
               : n % 100 >= 3 && n % 100 <= 10 ? 3
               : n % 100 >= 11                 ? 4
                                               : 5;
    case MKT_PLURAL_NATIVE_ARABIC_99:
        return n == 0                           ? 0
               : n == 1                         ? 1
               : n == 2                         ? 2
               : n % 100 >= 3 && n % 100 <= 10  ? 3
               : n % 100 >= 11 && n % 100 <= 99 ? 4
                                                : 5;
    case MKT_PLURAL_NATIVE_IRISH:
        return n == 1 ? 0 : n == 2 ? 1 : n > 2 && n < 7 ? 2 : n > 6 && n < 11 ? 3 : 4;
    default:
        return 0;
    }
}

/* Values pending on the stack: at one nesting level at most one operand of
 * each of the four levels between '&&' and '*' waits, plus the operand in
 * hand. The compiler checks it anyway. */
#define MKT_PLURAL_STACK_SIZE (8 * (MKT_PLURAL_MAX_DEPTH + 1))

#define MKT_PLURAL_TEXT(x) #x
#define MKT_PLURAL_NUMBER(x) MKT_PLURAL_TEXT(x)

/* The parser's state: the text, the code written so far (size counts the
 * bytes beyond capacity too), the nesting and the stack height. */
struct rule_parser {
    const char* text;
    size_t length;
    size_t at;
    unsigned char* code;
    size_t capacity;
    size_t size;
    unsigned depth;
    unsigned height;
    const char* message;
    size_t column;
};

/* Records the first fault only; returns 0 so that callers can return it. */
static int refuse(struct rule_parser* p, size_t at, const char* message) {
    if (!p->message) {
        p->message = message;
        p->column = at + 1;
    }
    return 0;
}

static void emit(struct rule_parser* p, unsigned value) {
    if (p->size < p->capacity)
        p->code[p->size] = (unsigned char)value;
    ++p->size;
}

static void emit_varint(struct rule_parser* p, unsigned long value) {
    while (value >= 0x80) {
        emit(p, (unsigned)(value & 0x7F) | 0x80);
        value >>= 7;
    }
    emit(p, (unsigned)value);
}

/* Emits a jump with a distance to fill in later; returns where it goes. */
static size_t emit_jump(struct rule_parser* p, unsigned op) {
    emit(p, op);
    size_t at = p->size;
    emit(p, 0);
    emit(p, 0);
    return at;
}

static void patch_jump(struct rule_parser* p, size_t at) {
    size_t distance = p->size - (at + 2);
    if (at + 1 < p->capacity) {
        p->code[at] = (unsigned char)(distance & 0xFF);
        p->code[at + 1] = (unsigned char)(distance >> 8);
    }
}

static const char too_deep_text[] =
    "the rule nests more than " MKT_PLURAL_NUMBER(MKT_PLURAL_MAX_DEPTH) " levels deep";

static int push(struct rule_parser* p, size_t at) {
    if (++p->height > MKT_PLURAL_STACK_SIZE)
        return refuse(p, at, too_deep_text);
    return 1;
}

static int is_blank(char c) {
    return c == ' ' || c == '\t';
}
static int is_digit(char c) {
    return c >= '0' && c <= '9';
}

static void skip_blanks(struct rule_parser* p) {
    while (p->at < p->length && is_blank(p->text[p->at]))
        ++p->at;
}

/* The next character after blanks, or 0 at the end (at_end tells the end
 * from a zero byte). */
static char peek(struct rule_parser* p) {
    skip_blanks(p);
    return p->at < p->length ? p->text[p->at] : '\0';
}

static int at_end(struct rule_parser* p) {
    skip_blanks(p);
    return p->at >= p->length;
}

static char peek_second(const struct rule_parser* p) {
    return p->at + 1 < p->length ? p->text[p->at + 1] : '\0';
}

/* Reads the decimal number at p->at into *value. */
static int read_number(struct rule_parser* p, unsigned long* value) {
    size_t start = p->at;
    unsigned long result = 0;
    for (; p->at < p->length && is_digit(p->text[p->at]); ++p->at) {
        unsigned digit = (unsigned)(p->text[p->at] - '0');
        if (result > (ULONG_MAX - digit) / 10)
            return refuse(p, start, "the number does not fit in an unsigned long");
        result = result * 10 + digit;
    }
    *value = result;
    return 1;
}

static int enter(struct rule_parser* p) {
    if (++p->depth > MKT_PLURAL_MAX_DEPTH)
        return refuse(p, p->at, too_deep_text);
    return 1;
}

static int parse_conditional(struct rule_parser* p);

/* A nested expression up to the closing character, which it takes. */
static int parse_nested(struct rule_parser* p, char closing, const char* missing) {
    if (!enter(p) || !parse_conditional(p))
        return 0;
    --p->depth;
    if (peek(p) != closing)
        return refuse(p, p->at, missing);
    ++p->at;
    return 1;
}

static int parse_primary(struct rule_parser* p) {
    char c = peek(p);
    size_t start = p->at;
    if (c == 'n') {
        ++p->at;
        emit(p, MKT_PLURAL_OP_N);
        return push(p, start);
    }
    if (is_digit(c)) {
        unsigned long value;
        if (!read_number(p, &value))
            return 0;
        emit(p, MKT_PLURAL_OP_CONST);
        emit_varint(p, value);
        return push(p, start);
    }
    if (c == '(') {
        ++p->at;
        return parse_nested(p, ')', "expected ')'");
    }
    return refuse(p, p->at, "expected 'n', a number, '(' or '!'");
}

static int parse_unary(struct rule_parser* p) {
    if (peek(p) == '!' && peek_second(p) != '=') {
        ++p->at;
        if (!enter(p) || !parse_unary(p))
            return 0;
        --p->depth;
        emit(p, MKT_PLURAL_OP_NOT);
        return 1;
    }
    return parse_primary(p);
}

/* The operator at p->at of one binary level, or 0; *width gets its length. */
static unsigned binary_operator(const struct rule_parser* p, int level, size_t* width) {
    char c = p->at < p->length ? p->text[p->at] : '\0';
    char d = peek_second(p);
    *width = 1;
    switch (level) {
    case 0: /* multiplicative */
        return c == '*'   ? MKT_PLURAL_OP_MUL
               : c == '/' ? MKT_PLURAL_OP_DIV
               : c == '%' ? MKT_PLURAL_OP_MOD
                          : 0;
    case 1: /* additive */
        return c == '+' ? MKT_PLURAL_OP_ADD : c == '-' ? MKT_PLURAL_OP_SUB : 0;
    case 2: /* relational */
        if (c != '<' && c != '>')
            return 0;
        if (d == '=') {
            *width = 2;
            return c == '<' ? MKT_PLURAL_OP_LE : MKT_PLURAL_OP_GE;
        }
        return c == '<' ? MKT_PLURAL_OP_LT : MKT_PLURAL_OP_GT;
    default: /* equality */
        *width = 2;
        if (c == '=' && d == '=')
            return MKT_PLURAL_OP_EQ;
        if (c == '!' && d == '=')
            return MKT_PLURAL_OP_NE;
        return 0;
    }
}

/* One left-associative level of binary operators, from 0 ('*') to 3 ('=='). */
static int parse_binary(struct rule_parser* p, int level) {
    if (!(level == 0 ? parse_unary(p) : parse_binary(p, level - 1)))
        return 0;
    for (;;) {
        size_t width;
        peek(p);
        unsigned op = binary_operator(p, level, &width);
        if (!op)
            return 1;
        p->at += width;
        if (!(level == 0 ? parse_unary(p) : parse_binary(p, level - 1)))
            return 0;
        emit(p, op);
        --p->height;
    }
}

/* '&&' (is_and == 1) or '||' (is_and == 0) chains, evaluated left to right and
 * stopping at the first operand that decides. */
static int parse_logical(struct rule_parser* p, int is_and) {
    if (!(is_and ? parse_binary(p, 3) : parse_logical(p, 1)))
        return 0;
    char symbol = is_and ? '&' : '|';
    while (peek(p) == symbol && peek_second(p) == symbol) {
        p->at += 2;
        size_t jump = emit_jump(p, is_and ? MKT_PLURAL_OP_AND_JUMP : MKT_PLURAL_OP_OR_JUMP);
        --p->height;
        if (!(is_and ? parse_binary(p, 3) : parse_logical(p, 1)))
            return 0;
        emit(p, MKT_PLURAL_OP_BOOL);
        patch_jump(p, jump);
    }
    return 1;
}

/* cond ? a : b, right-associative. The else branch of a chain does not
 * count as nesting: the condition and middle operand are off the stack
 * then, and the recursion is bounded by the length of the rule. */
static int parse_conditional(struct rule_parser* p) {
    if (!parse_logical(p, 0))
        return 0;
    if (peek(p) != '?')
        return 1;
    ++p->at;
    size_t skip_middle = emit_jump(p, MKT_PLURAL_OP_FALSE_JUMP);
    --p->height;
    if (!parse_nested(p, ':', "expected ':'"))
        return 0;
    size_t skip_else = emit_jump(p, MKT_PLURAL_OP_JUMP);
    --p->height;
    patch_jump(p, skip_middle);
    if (!parse_conditional(p))
        return 0;
    patch_jump(p, skip_else);
    return 1;
}

/* The keyword at p->at, "nplurals=" or "plural=", followed by '='. */
static int starts_with(const struct rule_parser* p, const char* word) {
    size_t i = 0;
    for (; word[i]; ++i)
        if (p->at + i >= p->length || p->text[p->at + i] != word[i])
            return 0;
    return 1;
}

size_t mkt_plural_compile(const char* text, size_t length, unsigned char* code, size_t capacity,
                          mkt_plural_error* error) {
    struct rule_parser p = {text, length, 0, code, capacity, 0, 0, 0, 0, 0};
    unsigned long count = 0;
    int have_count = 0;
    size_t expression_at = 0; /* where the expression starts, 0 for none */

    /* First the fields: "nplurals=" and "plural=" once each, in either order,
     * separated by ';' (blanks may stand for it after the number). */
    if (length > MKT_PLURAL_MAX_LENGTH) {
        refuse(&p, MKT_PLURAL_MAX_LENGTH,
               "the rule is longer than " MKT_PLURAL_NUMBER(MKT_PLURAL_MAX_LENGTH) " bytes");
    }
    while (!p.message) {
        char c = peek(&p);
        if (c == ';') {
            ++p.at;
            continue;
        }
        if (at_end(&p))
            break;
        size_t start = p.at;
        if (starts_with(&p, "nplurals=")) {
            if (have_count) {
                refuse(&p, start, "\"nplurals=\" is given twice");
                break;
            }
            p.at += 9;
            if (!is_digit(peek(&p))) {
                refuse(&p, p.at, "expected the number of forms after \"nplurals=\"");
                break;
            }
            size_t number_at = p.at;
            if (!read_number(&p, &count))
                break;
            if (count == 0) {
                refuse(&p, number_at, "the number of forms must be at least 1");
                break;
            }
            have_count = 1;
            c = peek(&p);
            if (c != ';' && !at_end(&p) && !starts_with(&p, "plural=")) {
                refuse(&p, p.at, "expected ';' after the number of forms");
                break;
            }
            continue;
        }
        if (starts_with(&p, "plural=")) {
            if (expression_at) {
                refuse(&p, start, "\"plural=\" is given twice");
                break;
            }
            p.at += 7;
            expression_at = p.at;
            /* Checked here, compiled below once the count is known. */
            struct rule_parser scan = {text, length, p.at, 0, 0, 0, 0, 0, 0, 0};
            if (!parse_conditional(&scan)) {
                p.message = scan.message;
                p.column = scan.column;
                break;
            }
            p.at = scan.at;
            c = peek(&p);
            if (c != ';' && !at_end(&p)) {
                refuse(&p, p.at,
                       c == ')' ? "unbalanced ')'"
                                : "expected an operator, ';' or the end of the rule");
                break;
            }
            continue;
        }
        refuse(&p, start, "expected \"nplurals=\" or \"plural=\"");
    }
    if (!p.message && !have_count)
        refuse(&p, length, "the rule lacks \"nplurals=\"");
    if (!p.message && !expression_at)
        refuse(&p, length, "the rule lacks \"plural=\"");
    if (p.message) {
        if (error) {
            error->message = p.message;
            error->column = p.column;
        }
        return 0;
    }

    emit_varint(&p, count);
    /* A short expression is compiled aside first, to be compared with the
     * native rules whatever the caller's buffer. Jumps are relative, so its
     * bytes are then copied as they are. */
    unsigned char aside[MKT_PLURAL_NATIVE_CODE_MAX];
    struct rule_parser q = {text, length, expression_at, aside, sizeof aside, 0, 0, 0, 0, 0};
    parse_conditional(&q);
    if (q.size > sizeof aside) {
        p.at = expression_at;
        parse_conditional(&p);
        return p.size;
    }
    unsigned rule = native_rule_of(aside, q.size);
    if (rule) {
        emit(&p, MKT_PLURAL_OP_NATIVE);
        emit(&p, rule);
    }
    size_t i;
    for (i = 0; i < q.size; ++i)
        emit(&p, aside[i]);
    return p.size;
}

static unsigned long read_varint(const unsigned char* code, size_t size, size_t* at) {
    unsigned long value = 0;
    unsigned shift = 0;
    while (*at < size) {
        unsigned char byte = code[(*at)++];
        if (shift < sizeof value * CHAR_BIT)
            value |= (unsigned long)(byte & 0x7F) << shift;
        shift += 7;
        if (!(byte & 0x80))
            break;
    }
    return value;
}

unsigned long mkt_plural_count(const unsigned char* code, size_t size) {
    size_t at = 0;
    return code ? read_varint(code, size, &at) : 0;
}

int mkt_plural_value_reference(const unsigned char* code, size_t size, unsigned long n,
                               unsigned long* value) {
    unsigned long stack[MKT_PLURAL_STACK_SIZE];
    size_t top = 0; /* values on the stack */
    size_t at = 0;
    *value = 0;
    if (!code)
        return 0;
    read_varint(code, size, &at);
    while (at < size) {
        unsigned op = code[at++];
        if (op == MKT_PLURAL_OP_NATIVE) {
            ++at;
            continue;
        }
        if (op == MKT_PLURAL_OP_N || op == MKT_PLURAL_OP_CONST) {
            if (top == MKT_PLURAL_STACK_SIZE)
                return 0;
            stack[top++] = op == MKT_PLURAL_OP_N ? n : read_varint(code, size, &at);
            continue;
        }
        if (top == 0)
            return 0;
        unsigned long* last = &stack[top - 1];
        if (op > MKT_PLURAL_OP_JUMP)
            return 0;
        if (op >= MKT_PLURAL_OP_AND_JUMP) {
            if (at + 2 > size)
                return 0;
            size_t distance = (size_t)code[at] | (size_t)code[at + 1] << 8;
            at += 2;
            int jump = op == MKT_PLURAL_OP_JUMP || (op == MKT_PLURAL_OP_AND_JUMP && *last == 0) ||
                       (op == MKT_PLURAL_OP_OR_JUMP && *last != 0) ||
                       (op == MKT_PLURAL_OP_FALSE_JUMP && *last == 0);
            if (op == MKT_PLURAL_OP_OR_JUMP && jump)
                *last = 1;
            if (op == MKT_PLURAL_OP_FALSE_JUMP || (!jump && op != MKT_PLURAL_OP_JUMP))
                --top;
            if (jump) {
                if (distance > size - at)
                    return 0;
                at += distance;
            }
            continue;
        }
        if (op == MKT_PLURAL_OP_NOT || op == MKT_PLURAL_OP_BOOL) {
            *last = (unsigned long)((op == MKT_PLURAL_OP_NOT) == (*last == 0));
            continue;
        }
        if (top < 2)
            return 0;
        unsigned long a = stack[top - 2];
        unsigned long b = *last;
        unsigned long r;
        switch (op) {
        case MKT_PLURAL_OP_MUL:
            r = a * b;
            break;
        case MKT_PLURAL_OP_DIV:
        case MKT_PLURAL_OP_MOD:
            if (b == 0)
                return 0;
            r = op == MKT_PLURAL_OP_DIV ? a / b : a % b;
            break;
        case MKT_PLURAL_OP_ADD:
            r = a + b;
            break;
        case MKT_PLURAL_OP_SUB:
            r = a - b;
            break;
        case MKT_PLURAL_OP_LT:
            r = a < b;
            break;
        case MKT_PLURAL_OP_GT:
            r = a > b;
            break;
        case MKT_PLURAL_OP_LE:
            r = a <= b;
            break;
        case MKT_PLURAL_OP_GE:
            r = a >= b;
            break;
        case MKT_PLURAL_OP_EQ:
            r = a == b;
            break;
        case MKT_PLURAL_OP_NE:
            r = a != b;
            break;
        default:
            return 0;
        }
        stack[--top - 1] = r;
    }
    if (top != 1)
        return 0;
    *value = stack[0];
    return 1;
}

/* The native rule that code starts with after its count at *at, or 0. */
static unsigned native_rule_at(const unsigned char* code, size_t size, size_t at) {
    if (at + 1 >= size || code[at] != MKT_PLURAL_OP_NATIVE)
        return 0;
    unsigned rule = code[at + 1];
    return rule < MKT_PLURAL_NATIVE_END ? rule : 0;
}

int mkt_plural_value(const unsigned char* code, size_t size, unsigned long n,
                     unsigned long* value) {
    size_t at = 0;
    if (code)
        read_varint(code, size, &at);
    unsigned rule = code ? native_rule_at(code, size, at) : 0;
    if (!rule)
        return mkt_plural_value_reference(code, size, n, value);
    *value = native_value(rule, n);
    return 1;
}

unsigned long mkt_plural_form(const unsigned char* code, size_t size, unsigned long n) {
    if (!code)
        return 0;
    size_t at = 0;
    unsigned long count = read_varint(code, size, &at);
    unsigned rule = native_rule_at(code, size, at);
    unsigned long value;
    if (rule)
        value = native_value(rule, n);
    else if (!mkt_plural_value_reference(code, size, n, &value))
        return 0;
    return value < count ? value : 0;
}
