import { describe, expect, it } from "vitest";
import { decimalIn, isSpace } from "./plotScan";

const DECIMAL = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$/;

/** What the reader must give: Number() of a text of the decimal grammar, NaN for any other text. */
const expected = (text: string) => (DECIMAL.test(text) ? Number(text) : NaN);

describe("decimalIn", () => {
  it.each([
    "0", "-0", "+0", "7", "007", "-.5e2", "+1.", ".5", "5.", "1e0", "1E+3", "2.5e-3", "123456789012345", "9007199254740991",
    "9007199254740993", "12345678901234567890", "0.1", "0.3", "1.7976931348623157e308", "1e308", "1e309", "1e999", "4.9e-324",
    "1e-400", "0e999", "1.000000000000000000001", "3.14159265358979323846", "1e22", "1e23", "123e-22", "123e-23",
    "", "+", "-", ".", "e5", "1e", "1e+", "1.2.3", "0x10", "1,5", "NaN", "inf", "1 ", " 1", "1_0", "١",
  ])("%j reads as Number() does", (text) => {
    expect(Object.is(decimalIn(text, 0, text.length), expected(text))).toBe(true);
  });

  it("reads only the given range of a longer text", () => {
    expect(decimalIn("a:12.5,b", 2, 6)).toBe(12.5);
    expect(decimalIn("a:12.5,b", 2, 7)).toBeNaN();
  });

  it("agrees with Number() on many generated decimal texts", () => {
    let seed = 12345;
    const random = (n: number) => {
      seed = (seed * 1103515245 + 12345) % 2 ** 31;
      return seed % n;
    };
    const digits = (n: number) => Array.from({ length: n }, () => String(random(10))).join("");
    for (let k = 0; k < 20_000; k++) {
      const sign = ["", "-", "+"][random(3)];
      const whole = digits(random(19));
      const fraction = random(2) ? `.${digits(random(19))}` : "";
      const exponent = random(3) === 0 ? `e${["", "-", "+"][random(3)]}${digits(1 + random(3))}` : "";
      const text = `${sign}${whole}${fraction}${exponent}`;
      expect(Object.is(decimalIn(text, 0, text.length), expected(text)), text).toBe(true);
    }
  });
});

describe("isSpace", () => {
  it("matches exactly the characters that \\s matches", () => {
    const disagreeing: string[] = [];
    for (let code = 0; code <= 0xffff; code++) {
      if (isSpace(code) !== /\s/.test(String.fromCharCode(code))) disagreeing.push(code.toString(16));
    }
    expect(disagreeing).toEqual([]);
  });
});
