// Decoders of what the native side sends. Each checks an `unknown` value against what it claims to be
// and gives the typed value, or the reason it is not one, naming where in the value it went wrong:
//   "[0].name is missing", "client_count is a text, not a number".
// A record's decoder is made from its one field list (`record`), and its TypeScript type is derived
// from the same list (`RecordOf`), so a record names each of its fields once. Pure: no DOM, no I/O.
import { isPlainObject } from "../common/storage";

export type Decoded<T> = { ok: true; value: T } | { ok: false; reason: string };

export interface Decoder<T> {
  /** What a value must be, as reasons name it: "a text", "a list of ports". */
  readonly what: string;
  /** The value, or why it is not one; `at` names the value inside the whole ("[0].name"). */
  decode(value: unknown, at?: string): Decoded<T>;
}

/** A field a record may leave out; when given, `decoder` checks it. */
export interface Optional<T> {
  readonly optional: Decoder<T>;
}

export type Field = Decoder<unknown> | Optional<unknown>;
export type Fields = Readonly<Record<string, Field>>;

/** The type a decoder gives. */
export type DecodedBy<D> = D extends Decoder<infer T> ? T : never;

type Flat<T> = { [K in keyof T]: T[K] };

/** The record a field list describes: its optional fields marked `?`. */
export type RecordOf<F extends Fields> = Flat<
  { [K in keyof F as F[K] extends Optional<unknown> ? never : K]: DecodedBy<F[K]> } & {
    [K in keyof F as F[K] extends Optional<unknown> ? K : never]?: F[K] extends Optional<infer T> ? T : never;
  }
>;

function describe(value: unknown): string {
  if (value === null) return "null";
  if (value === undefined) return "nothing";
  if (Array.isArray(value)) return "a list";
  switch (typeof value) {
    case "string":
      return "a text";
    case "number":
      return "a number";
    case "boolean":
      return String(value);
    default:
      return "an object";
  }
}

function accepted<T>(value: T): Decoded<T> {
  return { ok: true, value };
}

type Refusal = { ok: false; reason: string };

/** The reason a value, as `described`, is not `what`. */
function refusal(at: string | undefined, described: string, what: string): Refusal {
  return { ok: false, reason: `${at || "it"} is ${described}, not ${what}` };
}

/** The reason a value is not `what`. */
export function mismatch(value: unknown, what: string, at?: string): Refusal {
  return refusal(at, describe(value), what);
}

function missing(at: string): Refusal {
  return { ok: false, reason: `${at} is missing` };
}

/** Where field `key` of the value at `at` is. */
function fieldAt(at: string, key: string): string {
  return at ? `${at}.${key}` : key;
}

function primitive<T>(what: string, is: (value: unknown) => value is T): Decoder<T> {
  return { what, decode: (value, at) => (is(value) ? accepted(value) : mismatch(value, what, at)) };
}

export const text = primitive("a text", (v): v is string => typeof v === "string");
export const number = primitive("a number", (v): v is number => typeof v === "number");
export const flag = primitive("true or false", (v): v is boolean => typeof v === "boolean");
/** The answer of a command that answers nothing. */
export const none = primitive("null", (v): v is null => v === null);
/** Any value: for answers whose reader checks them itself, and answers nobody reads. */
export const anything = primitive("anything", (_value): _value is unknown => true);

/** One of the given texts. */
export function oneOf<const L extends string>(...texts: L[]): Decoder<L> {
  const what = texts.map((t) => JSON.stringify(t)).join(" or ");
  return {
    what,
    decode: (value, at) => {
      if (typeof value !== "string") return mismatch(value, what, at);
      if ((texts as string[]).includes(value)) return accepted(value as L);
      return refusal(at, JSON.stringify(value.slice(0, 40)), what);
    },
  };
}

export function nullable<T>(decoder: Decoder<T>): Decoder<T | null> {
  const what = `${decoder.what} or null`;
  return {
    what,
    decode: (value, at) => {
      if (value === null) return accepted(null);
      const decoded = decoder.decode(value, at);
      // A nested field's reason says more than the whole value's.
      return decoded.ok || typeof value === "object" ? decoded : mismatch(value, what, at);
    },
  };
}

export function optional<T>(decoder: Decoder<T>): Optional<T> {
  return { optional: decoder };
}

/** A list whose every item `item` checks; `what` names the list ("a list of ports"). */
export function listOf<T>(item: Decoder<T>, what: string): Decoder<T[]> {
  return {
    what,
    decode: (value, at = "") => {
      if (!Array.isArray(value)) return mismatch(value, what, at);
      const items: T[] = [];
      for (let i = 0; i < value.length; i++) {
        const decoded = item.decode(value[i], `${at}[${i}]`);
        if (!decoded.ok) return decoded;
        items.push(decoded.value);
      }
      return accepted(items);
    },
  };
}

/** A decoder defined later: for a record that holds records of its own kind. */
export function later<T>(what: string, decoder: () => Decoder<T>): Decoder<T> {
  return { what, decode: (value, at) => decoder().decode(value, at) };
}

/**
 * The record `fields` lists, named `what` ("a port"). The decoded value holds the listed fields only:
 * keys the list does not name are left out, an optional field left out stays out.
 */
export function record<F extends Fields>(what: string, fields: F): Decoder<RecordOf<F>> {
  const entries = Object.entries(fields);
  return {
    what,
    decode: (value, at = "") => {
      if (!isPlainObject(value)) return mismatch(value, what, at);
      const out: Record<string, unknown> = {};
      for (const [key, field] of entries) {
        const where = fieldAt(at, key);
        const given = Object.hasOwn(value, key) ? value[key] : undefined;
        const isOptional = "optional" in field;
        if (given === undefined) {
          if (isOptional) continue;
          return missing(where);
        }
        const decoded = (isOptional ? field.optional : field).decode(given, where);
        if (!decoded.ok) return decoded;
        out[key] = decoded.value;
      }
      return accepted(out as RecordOf<F>);
    },
  };
}

/** The records of a union told apart by the text field `tag`: one field list per tag value. */
export type VariantOf<Tag extends string, V extends Readonly<Record<string, Fields>>> = {
  [K in keyof V & string]: Flat<{ [T in Tag]: K } & RecordOf<V[K]>>;
}[keyof V & string];

/** A union of records told apart by their `tag` field's text, each checked by its own field list. */
export function variants<const Tag extends string, const V extends Readonly<Record<string, Fields>>>(
  what: string,
  tag: Tag,
  cases: V,
): Decoder<VariantOf<Tag, V>> {
  const tags = oneOf(...Object.keys(cases));
  const byTag = new Map(
    Object.entries(cases).map(([name, fields]) => [name, record(what, { [tag]: oneOf(name), ...fields })]),
  );
  return {
    what,
    decode: (value, at = "") => {
      if (!isPlainObject(value)) return mismatch(value, what, at);
      const where = fieldAt(at, tag);
      if (value[tag] === undefined) return missing(where);
      const kind = tags.decode(value[tag], where);
      if (!kind.ok) return kind;
      return byTag.get(kind.value)!.decode(value, at) as Decoded<VariantOf<Tag, V>>;
    },
  };
}

/** The value `decoder` reads from `value`; throws the reason when it is not one (for values made here). */
export function mustDecode<T>(decoder: Decoder<T>, value: unknown): T {
  const decoded = decoder.decode(value);
  if (!decoded.ok) throw new Error(`not ${decoder.what}: ${decoded.reason}`);
  return decoded.value;
}
