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
 * varint is little-endian base 128; off16 is a forward distance in bytes
 * from the end of the operand, low byte first. The code ends with the one
 * value of the expression on the stack. */
#include "mkt_plural.h"

#include <limits.h>

enum {
    OP_N = 1,
    OP_CONST,
    OP_NOT,
    OP_BOOL,
    OP_MUL,
    OP_DIV,
    OP_MOD,
    OP_ADD,
    OP_SUB,
    OP_LT,
    OP_GT,
    OP_LE,
    OP_GE,
    OP_EQ,
    OP_NE,
    OP_AND_JUMP,
    OP_OR_JUMP,
    OP_FALSE_JUMP,
    OP_JUMP
};

/* Values pending on the stack: at one nesting level at most one operand of
 * each of the four levels between '&&' and '*' waits, plus the operand in
 * hand. The compiler checks it anyway. */
#define MKT_PLURAL_STACK_SIZE (8 * (MKT_PLURAL_MAX_DEPTH + 1))

#define MKT_PLURAL_TEXT(x) #x
#define MKT_PLURAL_NUMBER(x) MKT_PLURAL_TEXT(x)

/* The parser's state: the text, the code written so far (size counts the
 * bytes beyond capacity too), the nesting and the stack height. */
typedef struct Parser {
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
} Parser;

/* Records the first fault only; returns 0 so that callers can return it. */
static int fail(Parser* p, size_t at, const char* message) {
    if (!p->message) {
        p->message = message;
        p->column = at + 1;
    }
    return 0;
}

static void emit(Parser* p, unsigned value) {
    if (p->size < p->capacity)
        p->code[p->size] = (unsigned char)value;
    ++p->size;
}

static void emitVarint(Parser* p, unsigned long value) {
    while (value >= 0x80) {
        emit(p, (unsigned)(value & 0x7F) | 0x80);
        value >>= 7;
    }
    emit(p, (unsigned)value);
}

/* Emits a jump with a distance to fill in later; returns where it goes. */
static size_t emitJump(Parser* p, unsigned op) {
    emit(p, op);
    size_t at = p->size;
    emit(p, 0);
    emit(p, 0);
    return at;
}

static void patchJump(Parser* p, size_t at) {
    size_t distance = p->size - (at + 2);
    if (at + 1 < p->capacity) {
        p->code[at] = (unsigned char)(distance & 0xFF);
        p->code[at + 1] = (unsigned char)(distance >> 8);
    }
}

static const char tooDeep[] =
    "the rule nests more than " MKT_PLURAL_NUMBER(MKT_PLURAL_MAX_DEPTH) " levels deep";

static int push(Parser* p, size_t at) {
    if (++p->height > MKT_PLURAL_STACK_SIZE)
        return fail(p, at, tooDeep);
    return 1;
}

static int isBlank(char c) {
    return c == ' ' || c == '\t';
}
static int isDigit(char c) {
    return c >= '0' && c <= '9';
}

static void skipBlanks(Parser* p) {
    while (p->at < p->length && isBlank(p->text[p->at]))
        ++p->at;
}

/* The next character after blanks, or 0 at the end (atEnd tells the end
 * from a zero byte). */
static char peek(Parser* p) {
    skipBlanks(p);
    return p->at < p->length ? p->text[p->at] : '\0';
}

static int atEnd(Parser* p) {
    skipBlanks(p);
    return p->at >= p->length;
}

static char peekSecond(const Parser* p) {
    return p->at + 1 < p->length ? p->text[p->at + 1] : '\0';
}

/* Reads the decimal number at p->at into *value. */
static int readNumber(Parser* p, unsigned long* value) {
    size_t start = p->at;
    unsigned long result = 0;
    for (; p->at < p->length && isDigit(p->text[p->at]); ++p->at) {
        unsigned digit = (unsigned)(p->text[p->at] - '0');
        if (result > (ULONG_MAX - digit) / 10)
            return fail(p, start, "the number does not fit in an unsigned long");
        result = result * 10 + digit;
    }
    *value = result;
    return 1;
}

static int enter(Parser* p) {
    if (++p->depth > MKT_PLURAL_MAX_DEPTH)
        return fail(p, p->at, tooDeep);
    return 1;
}

static int parseConditional(Parser* p);

/* A nested expression up to the closing character, which it takes. */
static int parseNested(Parser* p, char closing, const char* missing) {
    if (!enter(p) || !parseConditional(p))
        return 0;
    --p->depth;
    if (peek(p) != closing)
        return fail(p, p->at, missing);
    ++p->at;
    return 1;
}

static int parsePrimary(Parser* p) {
    char c = peek(p);
    size_t start = p->at;
    if (c == 'n') {
        ++p->at;
        emit(p, OP_N);
        return push(p, start);
    }
    if (isDigit(c)) {
        unsigned long value;
        if (!readNumber(p, &value))
            return 0;
        emit(p, OP_CONST);
        emitVarint(p, value);
        return push(p, start);
    }
    if (c == '(') {
        ++p->at;
        return parseNested(p, ')', "expected ')'");
    }
    return fail(p, p->at, "expected 'n', a number, '(' or '!'");
}

static int parseUnary(Parser* p) {
    if (peek(p) == '!' && peekSecond(p) != '=') {
        ++p->at;
        if (!enter(p) || !parseUnary(p))
            return 0;
        --p->depth;
        emit(p, OP_NOT);
        return 1;
    }
    return parsePrimary(p);
}

/* The operator at p->at of one binary level, or 0; *width gets its length. */
static unsigned binaryOperator(const Parser* p, int level, size_t* width) {
    char c = p->at < p->length ? p->text[p->at] : '\0';
    char d = peekSecond(p);
    *width = 1;
    switch (level) {
    case 0: /* multiplicative */
        return c == '*' ? OP_MUL : c == '/' ? OP_DIV : c == '%' ? OP_MOD : 0;
    case 1: /* additive */
        return c == '+' ? OP_ADD : c == '-' ? OP_SUB : 0;
    case 2: /* relational */
        if (c != '<' && c != '>')
            return 0;
        if (d == '=') {
            *width = 2;
            return c == '<' ? OP_LE : OP_GE;
        }
        return c == '<' ? OP_LT : OP_GT;
    default: /* equality */
        *width = 2;
        if (c == '=' && d == '=')
            return OP_EQ;
        if (c == '!' && d == '=')
            return OP_NE;
        return 0;
    }
}

/* One left-associative level of binary operators, from 0 ('*') to 3 ('=='). */
static int parseBinary(Parser* p, int level) {
    if (!(level == 0 ? parseUnary(p) : parseBinary(p, level - 1)))
        return 0;
    for (;;) {
        size_t width;
        peek(p);
        unsigned op = binaryOperator(p, level, &width);
        if (!op)
            return 1;
        p->at += width;
        if (!(level == 0 ? parseUnary(p) : parseBinary(p, level - 1)))
            return 0;
        emit(p, op);
        --p->height;
    }
}

/* '&&' (isAnd == 1) or '||' (isAnd == 0) chains, evaluated left to right and
 * stopping at the first operand that decides. */
static int parseLogical(Parser* p, int isAnd) {
    if (!(isAnd ? parseBinary(p, 3) : parseLogical(p, 1)))
        return 0;
    char symbol = isAnd ? '&' : '|';
    while (peek(p) == symbol && peekSecond(p) == symbol) {
        p->at += 2;
        size_t jump = emitJump(p, isAnd ? OP_AND_JUMP : OP_OR_JUMP);
        --p->height;
        if (!(isAnd ? parseBinary(p, 3) : parseLogical(p, 1)))
            return 0;
        emit(p, OP_BOOL);
        patchJump(p, jump);
    }
    return 1;
}

/* cond ? a : b, right-associative. The else branch of a chain does not
 * count as nesting: the condition and middle operand are off the stack
 * then, and the recursion is bounded by the length of the rule. */
static int parseConditional(Parser* p) {
    if (!parseLogical(p, 0))
        return 0;
    if (peek(p) != '?')
        return 1;
    ++p->at;
    size_t skipMiddle = emitJump(p, OP_FALSE_JUMP);
    --p->height;
    if (!parseNested(p, ':', "expected ':'"))
        return 0;
    size_t skipElse = emitJump(p, OP_JUMP);
    --p->height;
    patchJump(p, skipMiddle);
    if (!parseConditional(p))
        return 0;
    patchJump(p, skipElse);
    return 1;
}

/* The keyword at p->at, "nplurals=" or "plural=", followed by '='. */
static int startsWith(const Parser* p, const char* word) {
    size_t i = 0;
    for (; word[i]; ++i)
        if (p->at + i >= p->length || p->text[p->at + i] != word[i])
            return 0;
    return 1;
}

size_t mkt_plural_compile(const char* text, size_t length, unsigned char* code, size_t capacity,
                          mkt_plural_error* error) {
    Parser p = {text, length, 0, code, capacity, 0, 0, 0, 0, 0};
    unsigned long count = 0;
    int haveCount = 0;
    size_t expressionAt = 0; /* where the expression starts, 0 for none */

    /* First the fields: "nplurals=" and "plural=" once each, in either order,
     * separated by ';' (blanks may stand for it after the number). */
    if (length > MKT_PLURAL_MAX_LENGTH) {
        fail(&p, MKT_PLURAL_MAX_LENGTH,
             "the rule is longer than " MKT_PLURAL_NUMBER(MKT_PLURAL_MAX_LENGTH) " bytes");
    }
    while (!p.message) {
        char c = peek(&p);
        if (c == ';') {
            ++p.at;
            continue;
        }
        if (atEnd(&p))
            break;
        size_t start = p.at;
        if (startsWith(&p, "nplurals=")) {
            if (haveCount) {
                fail(&p, start, "\"nplurals=\" is given twice");
                break;
            }
            p.at += 9;
            if (!isDigit(peek(&p))) {
                fail(&p, p.at, "expected the number of forms after \"nplurals=\"");
                break;
            }
            size_t numberAt = p.at;
            if (!readNumber(&p, &count))
                break;
            if (count == 0) {
                fail(&p, numberAt, "the number of forms must be at least 1");
                break;
            }
            haveCount = 1;
            c = peek(&p);
            if (c != ';' && !atEnd(&p) && !startsWith(&p, "plural=")) {
                fail(&p, p.at, "expected ';' after the number of forms");
                break;
            }
            continue;
        }
        if (startsWith(&p, "plural=")) {
            if (expressionAt) {
                fail(&p, start, "\"plural=\" is given twice");
                break;
            }
            p.at += 7;
            expressionAt = p.at;
            /* Checked here, compiled below once the count is known. */
            Parser scan = {text, length, p.at, 0, 0, 0, 0, 0, 0, 0};
            if (!parseConditional(&scan)) {
                p.message = scan.message;
                p.column = scan.column;
                break;
            }
            p.at = scan.at;
            c = peek(&p);
            if (c != ';' && !atEnd(&p)) {
                fail(&p, p.at,
                     c == ')' ? "unbalanced ')'"
                              : "expected an operator, ';' or the end of the rule");
                break;
            }
            continue;
        }
        fail(&p, start, "expected \"nplurals=\" or \"plural=\"");
    }
    if (!p.message && !haveCount)
        fail(&p, length, "the rule lacks \"nplurals=\"");
    if (!p.message && !expressionAt)
        fail(&p, length, "the rule lacks \"plural=\"");
    if (p.message) {
        if (error) {
            error->message = p.message;
            error->column = p.column;
        }
        return 0;
    }

    emitVarint(&p, count);
    p.at = expressionAt;
    parseConditional(&p);
    return p.size;
}

static unsigned long readVarint(const unsigned char* code, size_t size, size_t* at) {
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
    return code ? readVarint(code, size, &at) : 0;
}

int mkt_plural_value(const unsigned char* code, size_t size, unsigned long n,
                     unsigned long* value) {
    unsigned long stack[MKT_PLURAL_STACK_SIZE];
    size_t top = 0; /* values on the stack */
    size_t at = 0;
    *value = 0;
    if (!code)
        return 0;
    readVarint(code, size, &at);
    while (at < size) {
        unsigned op = code[at++];
        if (op == OP_N || op == OP_CONST) {
            if (top == MKT_PLURAL_STACK_SIZE)
                return 0;
            stack[top++] = op == OP_N ? n : readVarint(code, size, &at);
            continue;
        }
        if (top == 0)
            return 0;
        unsigned long* last = &stack[top - 1];
        if (op > OP_JUMP)
            return 0;
        if (op >= OP_AND_JUMP) {
            if (at + 2 > size)
                return 0;
            size_t distance = (size_t)code[at] | (size_t)code[at + 1] << 8;
            at += 2;
            int jump = op == OP_JUMP || (op == OP_AND_JUMP && *last == 0) ||
                       (op == OP_OR_JUMP && *last != 0) || (op == OP_FALSE_JUMP && *last == 0);
            if (op == OP_OR_JUMP && jump)
                *last = 1;
            if (op == OP_FALSE_JUMP || (!jump && op != OP_JUMP))
                --top;
            if (jump) {
                if (distance > size - at)
                    return 0;
                at += distance;
            }
            continue;
        }
        if (op == OP_NOT || op == OP_BOOL) {
            *last = (unsigned long)((op == OP_NOT) == (*last == 0));
            continue;
        }
        if (top < 2)
            return 0;
        unsigned long a = stack[top - 2];
        unsigned long b = *last;
        unsigned long r;
        switch (op) {
        case OP_MUL:
            r = a * b;
            break;
        case OP_DIV:
        case OP_MOD:
            if (b == 0)
                return 0;
            r = op == OP_DIV ? a / b : a % b;
            break;
        case OP_ADD:
            r = a + b;
            break;
        case OP_SUB:
            r = a - b;
            break;
        case OP_LT:
            r = a < b;
            break;
        case OP_GT:
            r = a > b;
            break;
        case OP_LE:
            r = a <= b;
            break;
        case OP_GE:
            r = a >= b;
            break;
        case OP_EQ:
            r = a == b;
            break;
        case OP_NE:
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

unsigned long mkt_plural_form(const unsigned char* code, size_t size, unsigned long n) {
    unsigned long value;
    if (!mkt_plural_value(code, size, n, &value) || value >= mkt_plural_count(code, size))
        return 0;
    return value;
}
