// The text of one console line: filter marks, and ANSI colours as styled
// spans. Device text is only ever rendered as React text children.

import { Fragment, type CSSProperties } from "react";
import { lineAnsiSpans, type AnsiStyle } from "./ansiSpans";
import { strippedText } from "./stripAnsi";
import { markMatches } from "./userPattern";

export function MarkedText({ text, marker }: { text: string; marker: RegExp | null }) {
  if (marker === null) return <>{text}</>;
  return (
    <>
      {markMatches(text, marker).map((piece, i) =>
        piece.marked ? (
          <mark key={i} className="vx-console-mark">
            {piece.text}
          </mark>
        ) : (
          <Fragment key={i}>{piece.text}</Fragment>
        ),
      )}
    </>
  );
}

function spanStyle(style: AnsiStyle): CSSProperties {
  return {
    color: style.fg === null ? undefined : `rgb(${style.fg})`,
    backgroundColor: style.bg === null ? undefined : `rgb(${style.bg})`,
    fontWeight: style.bold ? "bold" : undefined,
    opacity: style.dim ? 0.6 : undefined,
    fontStyle: style.italic ? "italic" : undefined,
    textDecoration: style.strike ? "line-through" : style.underline ? "underline" : undefined,
  };
}

interface LineTextProps {
  line: { data: string };
  showAnsi: boolean;
  marker: RegExp | null;
}

/** A received line: its ANSI spans when colours are on and it has any, else `strip_ansi` of its text. */
export function ReceivedText({ line, showAnsi, marker }: LineTextProps) {
  const spans = showAnsi ? lineAnsiSpans(line) : null;
  if (spans === null) return <MarkedText text={strippedText(line)} marker={marker} />;
  return (
    <>
      {spans.map((span, i) =>
        span.style === null ? (
          <MarkedText key={i} text={span.text} marker={marker} />
        ) : (
          <span key={i} style={spanStyle(span.style)}>
            <MarkedText text={span.text} marker={marker} />
          </span>
        ),
      )}
    </>
  );
}
