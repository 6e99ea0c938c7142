// Cuts a received line into styled spans with the ANSI colour parser. The
// spans carry plain text and style values only; they are drawn as text.

import Anser from "anser";

export interface AnsiStyle {
  /** "r, g, b" triples from the parser's palette. */
  fg: string | null;
  bg: string | null;
  bold: boolean;
  dim: boolean;
  italic: boolean;
  underline: boolean;
  strike: boolean;
}

export interface AnsiSpan {
  text: string;
  style: AnsiStyle | null;
}

function styleOf(entry: Anser.AnserJsonEntry): AnsiStyle | null {
  if (!entry.was_processed) return null;
  const has = (d: Anser.DecorationName) => entry.decorations.includes(d);
  return {
    fg: entry.fg,
    bg: entry.bg,
    bold: has("bold"),
    dim: has("dim"),
    italic: has("italic"),
    underline: has("underline"),
    strike: has("strikethrough"),
  };
}

/**
 * The styled spans of a line, or null when no span carries a style (the line
 * is then drawn as in the plain view). Style state runs from one escape
 * sequence to the next within the line; sequences other than SGR are removed
 * and leave their segment unstyled.
 */
export function ansiSpans(text: string): AnsiSpan[] | null {
  if (!text.includes("\x1b[")) return null;
  const spans: AnsiSpan[] = [];
  let styled = false;
  for (const entry of Anser.ansiToJson(text, { json: true, remove_empty: true, use_classes: false })) {
    const style = styleOf(entry);
    if (style !== null) styled = true;
    spans.push({ text: entry.content, style });
  }
  return styled ? spans : null;
}

const spansByLine = new WeakMap<object, AnsiSpan[] | null>();

/** `ansiSpans` of a line's text, computed once per line object. */
export function lineAnsiSpans(line: { data: string }): AnsiSpan[] | null {
  let spans = spansByLine.get(line);
  if (spans === undefined) {
    spans = ansiSpans(line.data);
    spansByLine.set(line, spans);
  }
  return spans;
}
