"""Plural-Forms rules: the parser and evaluator of loader/plural/mkt_plural.c
in Python, with its grammar, limits, messages and columns, and its answers
(docs/plurals.md).

    rule = compile_rule(b"nplurals=2; plural=n != 1;")
    if rule.error:
        print(f"{rule.column}: {rule.error}")
    else:
        form = rule.form(5)

The rule compiles into the same stack code as the C parser writes, and the
evaluator runs that code as the C one does, so both give the same answers
for every rule and count. As in C, the common rules are recognised by their
stack code, marked in it, and evaluated by a Python expression instead.
Counts and values are C's unsigned long: they wrap modulo 2**ULONG_BITS.
"""

import struct

ULONG_BITS = 8 * struct.calcsize("L")
ULONG_MAX = (1 << ULONG_BITS) - 1

MAX_LENGTH = 1023
MAX_DEPTH = 32
# Values pending on the stack: see MKT_PLURAL_STACK_SIZE.
_STACK_SIZE = 8 * (MAX_DEPTH + 1)

(_N, _CONST, _NOT, _BOOL, _MUL, _DIV, _MOD, _ADD, _SUB, _LT, _GT, _LE, _GE, _EQ, _NE,
 _AND_JUMP, _OR_JUMP, _FALSE_JUMP, _JUMP, _NATIVE) = range(1, 21)

# The rules evaluated natively, numbered from 1 in this order, as in
# mkt_plural.c: the text whose stack code identifies each, and its value.
_NATIVE_RULES = (
    (b"0",
     lambda n: 0),
    (b"n != 1",
     lambda n: int(n != 1)),
    (b"n > 1",
     lambda n: int(n > 1)),
    (b"n >= 2",
     lambda n: int(n >= 2)),
    (b"n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2",
     lambda n: 0 if n % 10 == 1 and n % 100 != 11 else 1 if 2 <= n % 10 <= 4 and (n % 100 < 10 or n % 100 >= 20) else 2),
    (b"n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2",
     lambda n: 0 if n == 1 else 1 if 2 <= n % 10 <= 4 and (n % 100 < 10 or n % 100 >= 20) else 2),
    (b"(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2",
     lambda n: 0 if n == 1 else 1 if 2 <= n <= 4 else 2),
    (b"n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2",
     lambda n: 0 if n % 10 == 1 and n % 100 != 11 else 1 if n % 10 >= 2 and (n % 100 < 10 or n % 100 >= 20) else 2),
    (b"n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2",
     lambda n: 0 if n % 10 == 1 and n % 100 != 11 else 1 if n != 0 else 2),
    (b"n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2",
     lambda n: 0 if n == 1 else 1 if n == 0 or 0 < n % 100 < 20 else 2),
    (b"n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3",
     lambda n: 0 if n % 100 == 1 else 1 if n % 100 == 2 else 2 if n % 100 in (3, 4) else 3),
    (b"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5",
     lambda n: 0 if n == 0 else 1 if n == 1 else 2 if n == 2 else 3 if 3 <= n % 100 <= 10 else 4 if n % 100 >= 11 else 5),
    (b"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 && n%100<=99 ? 4 : 5",
     lambda n: 0 if n == 0 else 1 if n == 1 else 2 if n == 2 else 3 if 3 <= n % 100 <= 10 else 4 if 11 <= n % 100 <= 99 else 5),
    (b"n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 :(n>6 && n<11) ? 3 : 4",
     lambda n: 0 if n == 1 else 1 if n == 2 else 2 if 2 < n < 7 else 3 if 6 < n < 11 else 4),
)
_native_codes = None  # stack code of each native rule -> its number

_TOO_DEEP = f"the rule nests more than {MAX_DEPTH} levels deep"

_BLANKS = b" \t"
_DIGITS = b"0123456789"


class _Failed(Exception):
    """Unwinds the parser at its first fault (kept in the parser)."""


class _Parser:
    def __init__(self, text, at):
        self.text = text
        self.at = at
        self.code = bytearray()
        self.depth = 0
        self.height = 0
        self.message = None
        self.column = 0

    def fail(self, at, message):
        if self.message is None:
            self.message = message
            self.column = at + 1
        raise _Failed()

    def emit(self, value):
        self.code.append(value)

    def emit_varint(self, value):
        while value >= 0x80:
            self.emit((value & 0x7F) | 0x80)
            value >>= 7
        self.emit(value)

    def emit_jump(self, op):
        self.emit(op)
        at = len(self.code)
        self.emit(0)
        self.emit(0)
        return at

    def patch_jump(self, at):
        distance = len(self.code) - (at + 2)
        self.code[at] = distance & 0xFF
        self.code[at + 1] = (distance >> 8) & 0xFF

    def push(self, at):
        self.height += 1
        if self.height > _STACK_SIZE:
            self.fail(at, _TOO_DEEP)

    def char(self, at):
        return self.text[at] if at < len(self.text) else 0

    def skip_blanks(self):
        while self.at < len(self.text) and self.text[self.at] in _BLANKS:
            self.at += 1

    def peek(self):
        self.skip_blanks()
        return self.char(self.at)

    def at_end(self):
        self.skip_blanks()
        return self.at >= len(self.text)

    def peek_second(self):
        return self.char(self.at + 1)

    def starts_with(self, word):
        return self.text.startswith(word, self.at)

    def read_number(self):
        start = self.at
        result = 0
        while self.at < len(self.text) and self.text[self.at] in _DIGITS:
            digit = self.text[self.at] - 0x30
            if result > (ULONG_MAX - digit) // 10:
                self.fail(start, "the number does not fit in an unsigned long")
            result = result * 10 + digit
            self.at += 1
        return result

    def enter(self):
        self.depth += 1
        if self.depth > MAX_DEPTH:
            self.fail(self.at, _TOO_DEEP)

    def nested(self, closing, missing):
        self.enter()
        self.conditional()
        self.depth -= 1
        if self.peek() != closing:
            self.fail(self.at, missing)
        self.at += 1

    def primary(self):
        c = self.peek()
        start = self.at
        if c == ord("n"):
            self.at += 1
            self.emit(_N)
            self.push(start)
        elif c in _DIGITS and c != 0:
            value = self.read_number()
            self.emit(_CONST)
            self.emit_varint(value)
            self.push(start)
        elif c == ord("("):
            self.at += 1
            self.nested(ord(")"), "expected ')'")
        else:
            self.fail(self.at, "expected 'n', a number, '(' or '!'")

    def unary(self):
        if self.peek() == ord("!") and self.peek_second() != ord("="):
            self.at += 1
            self.enter()
            self.unary()
            self.depth -= 1
            self.emit(_NOT)
        else:
            self.primary()

    def binary_operator(self, level):
        """The operator at self.at of one binary level and its width, or 0."""
        c = chr(self.char(self.at))
        d = chr(self.peek_second())
        if level == 0:
            return {"*": _MUL, "/": _DIV, "%": _MOD}.get(c, 0), 1
        if level == 1:
            return {"+": _ADD, "-": _SUB}.get(c, 0), 1
        if level == 2:
            if c not in "<>":
                return 0, 1
            if d == "=":
                return (_LE if c == "<" else _GE), 2
            return (_LT if c == "<" else _GT), 1
        if d == "=" and c in "=!":
            return (_EQ if c == "=" else _NE), 2
        return 0, 2

    def binary(self, level):
        operand = self.unary if level == 0 else lambda: self.binary(level - 1)
        operand()
        while True:
            self.peek()
            op, width = self.binary_operator(level)
            if not op:
                return
            self.at += width
            operand()
            self.emit(op)
            self.height -= 1

    def logical(self, is_and):
        operand = (lambda: self.binary(3)) if is_and else (lambda: self.logical(True))
        operand()
        symbol = ord("&" if is_and else "|")
        while self.peek() == symbol and self.peek_second() == symbol:
            self.at += 2
            jump = self.emit_jump(_AND_JUMP if is_and else _OR_JUMP)
            self.height -= 1
            operand()
            self.emit(_BOOL)
            self.patch_jump(jump)

    def conditional(self):
        # The else branches of a chain loop here instead of recursing, as
        # the C parser's tail call leaves its depth count alone.
        jumps = []
        while True:
            self.logical(False)
            if self.peek() != ord("?"):
                break
            self.at += 1
            skip_middle = self.emit_jump(_FALSE_JUMP)
            self.height -= 1
            self.nested(ord(":"), "expected ':'")
            skip_else = self.emit_jump(_JUMP)
            self.height -= 1
            self.patch_jump(skip_middle)
            jumps.append(skip_else)
        for at in reversed(jumps):
            self.patch_jump(at)


def _compile(text):
    """(code, None) or (None, (message, column)) for the rule text."""
    p = _Parser(text, 0)
    count = None
    expression_at = None
    try:
        if len(text) > MAX_LENGTH:
            p.fail(MAX_LENGTH, f"the rule is longer than {MAX_LENGTH} bytes")
        while True:
            c = p.peek()
            if c == ord(";"):
                p.at += 1
                continue
            if p.at_end():
                break
            start = p.at
            if p.starts_with(b"nplurals="):
                if count is not None:
                    p.fail(start, '"nplurals=" is given twice')
                p.at += 9
                c = p.peek()
                if not (c in _DIGITS and c != 0):
                    p.fail(p.at, 'expected the number of forms after "nplurals="')
                number_at = p.at
                value = p.read_number()
                if value == 0:
                    p.fail(number_at, "the number of forms must be at least 1")
                count = value
                c = p.peek()
                if c != ord(";") and not p.at_end() and not p.starts_with(b"plural="):
                    p.fail(p.at, "expected ';' after the number of forms")
                continue
            if p.starts_with(b"plural="):
                if expression_at is not None:
                    p.fail(start, '"plural=" is given twice')
                p.at += 7
                expression_at = p.at
                scan = _Parser(text, p.at)
                try:
                    scan.conditional()
                except _Failed:
                    p.fail(scan.column - 1, scan.message)
                p.at = scan.at
                c = p.peek()
                if c != ord(";") and not p.at_end():
                    p.fail(p.at, "unbalanced ')'" if c == ord(")")
                           else "expected an operator, ';' or the end of the rule")
                continue
            p.fail(start, 'expected "nplurals=" or "plural="')
        if count is None:
            p.fail(len(text), 'the rule lacks "nplurals="')
        if expression_at is None:
            p.fail(len(text), 'the rule lacks "plural="')
    except _Failed:
        return None, (p.message, p.column)
    p.emit_varint(count)
    ops = _Parser(text, expression_at)
    ops.conditional()
    rule = _native_codes_by_code().get(bytes(ops.code))
    if rule:
        p.emit(_NATIVE)
        p.emit(rule)
    return bytes(p.code + ops.code), None


def _native_codes_by_code():
    global _native_codes
    if _native_codes is None:
        _native_codes = {}
        for number, (text, _) in enumerate(_NATIVE_RULES, 1):
            ops = _Parser(text, 0)
            ops.conditional()
            _native_codes[bytes(ops.code)] = number
    return _native_codes


def _native_rule(code):
    """The native rule's number that code is marked with, or 0."""
    _, at = _read_varint(code, 0)
    if at + 1 < len(code) and code[at] == _NATIVE and code[at + 1] <= len(_NATIVE_RULES):
        return code[at + 1]
    return 0


def _read_varint(code, at):
    value = 0
    shift = 0
    while at < len(code):
        byte = code[at]
        at += 1
        if shift < ULONG_BITS:
            value |= ((byte & 0x7F) << shift) & ULONG_MAX
        shift += 7
        if not byte & 0x80:
            break
    return value, at


def _value(code, n):
    """(True, value) or (False, 0) where the evaluation divides by zero."""
    stack = []
    _, at = _read_varint(code, 0)
    size = len(code)
    while at < size:
        op = code[at]
        at += 1
        if op == _NATIVE:
            at += 1
        elif op == _N:
            stack.append(n)
        elif op == _CONST:
            value, at = _read_varint(code, at)
            stack.append(value)
        elif op >= _AND_JUMP:
            distance = code[at] | code[at + 1] << 8
            at += 2
            last = stack[-1]
            jump = (op == _JUMP or (op == _AND_JUMP and last == 0)
                    or (op == _OR_JUMP and last != 0) or (op == _FALSE_JUMP and last == 0))
            if op == _OR_JUMP and jump:
                stack[-1] = 1
            if op == _FALSE_JUMP or (not jump and op != _JUMP):
                stack.pop()
            if jump:
                at += distance
        elif op == _NOT:
            stack[-1] = int(stack[-1] == 0)
        elif op == _BOOL:
            stack[-1] = int(stack[-1] != 0)
        else:
            b = stack.pop()
            a = stack.pop()
            if op in (_DIV, _MOD) and b == 0:
                return False, 0
            stack.append(_BINARY[op](a, b) & ULONG_MAX)
    return True, stack[0]


_BINARY = {
    _MUL: lambda a, b: a * b,
    _DIV: lambda a, b: a // b,
    _MOD: lambda a, b: a % b,
    _ADD: lambda a, b: a + b,
    _SUB: lambda a, b: a - b,
    _LT: lambda a, b: int(a < b),
    _GT: lambda a, b: int(a > b),
    _LE: lambda a, b: int(a <= b),
    _GE: lambda a, b: int(a >= b),
    _EQ: lambda a, b: int(a == b),
    _NE: lambda a, b: int(a != b),
}


class PluralRule:
    """A compiled rule, or why its text does not parse (error, column)."""

    def __init__(self, code, error):
        self.code = code
        self.error, self.column = error if error else (None, 0)
        # The number of forms, 0 for a rule that did not parse.
        self.nplurals = _read_varint(code, 0)[0] if code else 0
        rule = _native_rule(code) if code else 0
        self._native = _NATIVE_RULES[rule - 1][1] if rule else None

    def value(self, n):
        """The raw value of the expression for n, as (True, value), or
        (False, 0) where it divides by zero or the rule did not parse."""
        if not self.code:
            return False, 0
        if self._native:
            return True, self._native(n & ULONG_MAX)
        return _value(self.code, n & ULONG_MAX)

    def reference_value(self, n):
        """value(n) from the stack code alone, as for a rule that is not
        recognised: what the native evaluation is held equal to."""
        if not self.code:
            return False, 0
        return _value(self.code, n & ULONG_MAX)

    def form(self, n):
        """The form for n: the value, or 0 where that is nplurals or more or
        there is none."""
        ok, value = self.value(n)
        return value if ok and value < self.nplurals else 0


def compile_rule(text):
    """The rule of a Plural-Forms value (bytes, or str as UTF-8)."""
    if isinstance(text, str):
        text = text.encode("utf-8")
    code, error = _compile(bytes(text))
    return PluralRule(code, error)
