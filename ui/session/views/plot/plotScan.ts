// Character-level reading for the plot parser: white space as JavaScript's
// `trim` and `\s` see it, and decimal numbers read straight from a range of a
// string, so that reading a line allocates nothing per token.

/** A character that `String.prototype.trim` removes and `\s` matches. */
export function isSpace(code: number): boolean {
  if (code === 32 || (code >= 9 && code <= 13)) return true;
  if (code < 0xa0) return false;
  return (
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

/** An ASCII letter, digit or "_". */
export function isWordChar(code: number): boolean {
  return (code >= 48 && code <= 57) || (code >= 65 && code <= 90) || (code >= 97 && code <= 122) || code === 95;
}

const isDigit = (code: number) => code >= 48 && code <= 57;

// Powers of ten that a double holds exactly.
const EXACT_POWERS = Array.from({ length: 23 }, (_, k) => 10 ** k);
// A mantissa up to this takes one more digit and stays below 2^53, so exact.
const MANTISSA_ROOM = Math.floor((2 ** 53 - 9) / 10);
// Exponent digits beyond this leave the value to Number(), which knows what to make of them.
const EXPONENT_LIMIT = 100_000;

/**
 * The value of text[start, end) when it is, as a whole, a decimal number:
 * optional sign, digits with an optional point and further digits or a point
 * and digits, then optionally "e" or "E", an optional sign and digits.
 * Otherwise NaN. Gives exactly what Number() gives for the same text.
 */
export function decimalIn(text: string, start: number, end: number): number {
  if (start >= end) return NaN;
  let i = start;
  let negative = false;
  let code = text.charCodeAt(i);
  if (code === 43 || code === 45) {
    negative = code === 45;
    code = text.charCodeAt(++i);
  }
  let mantissa = 0;
  let exact = true;
  let digits = 0;
  let scale = 0;
  while (i < end && isDigit(code)) {
    if (mantissa <= MANTISSA_ROOM) mantissa = mantissa * 10 + (code - 48);
    else exact = false;
    digits++;
    code = text.charCodeAt(++i);
  }
  if (i < end && code === 46) {
    code = text.charCodeAt(++i);
    while (i < end && isDigit(code)) {
      if (mantissa <= MANTISSA_ROOM) mantissa = mantissa * 10 + (code - 48);
      else exact = false;
      scale++;
      digits++;
      code = text.charCodeAt(++i);
    }
  }
  if (digits === 0) return NaN;
  let exponent = 0;
  if (i < end && (code === 101 || code === 69)) {
    code = text.charCodeAt(++i);
    let exponentNegative = false;
    if (code === 43 || code === 45) {
      exponentNegative = code === 45;
      code = text.charCodeAt(++i);
    }
    const exponentStart = i;
    while (i < end && isDigit(code)) {
      if (exponent < EXPONENT_LIMIT) exponent = exponent * 10 + (code - 48);
      code = text.charCodeAt(++i);
    }
    if (i === exponentStart) return NaN;
    if (exponentNegative) exponent = -exponent;
  }
  if (i !== end) return NaN;
  // One exact mantissa times or divided by one exact power of ten rounds correctly; anything else goes to Number().
  const power = exponent - scale;
  if (!exact || power > 22 || power < -22) return Number(text.slice(start, end));
  const magnitude = power >= 0 ? mantissa * EXACT_POWERS[power] : mantissa / EXACT_POWERS[-power];
  return negative ? -magnitude : magnitude;
}
