// One row of the console: comment dot, time, TX tag, text; background from
// the selection or the first matching highlight rule. The row is itself the
// list's positioned, measured item: one element fewer per row to lay out.

import { memo, type MouseEvent } from "react";
import type { Comment } from "../../bindings/records";
import type { SessionLine } from "../store/sessionTypes";
import type { RuleMatcher } from "./highlightRules";
import { ReceivedText, MarkedText } from "./LineText";
import { formatUtcTime } from "../../common/format";

export interface ConsoleRowProps {
  /** The row's place in the laid-out list (the virtualizer reads it back when it measures the row). */
  index: number;
  /** Offset from the top of the list, in pixels. */
  top: number;
  measureRef: (element: HTMLDivElement | null) => void;
  line: SessionLine;
  showTimestamps: boolean;
  showAnsi: boolean;
  marker: RegExp | null;
  rule: RuleMatcher | null;
  selected: boolean;
  comment: Comment | undefined;
  commentsEnabled: boolean;
  onClick: (lineIndex: number) => void;
  onContextMenu: ((lineIndex: number, text: string, x: number, y: number) => void) | undefined;
}

function ConsoleRowImpl(props: ConsoleRowProps) {
  const { line, rule, selected, comment, onContextMenu } = props;
  const background = selected ? undefined : rule;
  const transform = `translateY(${props.top}px)`;
  const openComment = (event: MouseEvent) => {
    event.preventDefault();
    onContextMenu?.(line.lineIndex, line.data, event.clientX, event.clientY);
  };
  return (
    <div
      className={`vx-console-row${selected ? " vx-console-row-selected" : ""}${background ? " vx-console-row-ruled" : ""}${line.droppedBytes !== undefined ? " vx-console-row-gap" : ""}`}
      ref={props.measureRef}
      data-index={props.index}
      style={
        background
          ? { transform, backgroundColor: background.colour.tint, boxShadow: `inset 3px 0 0 ${background.colour.bar}` }
          : { transform }
      }
      data-line-index={line.lineIndex}
      data-direction={line.direction}
      data-rule={background ? background.colour.id : undefined}
      onClick={() => {
        if ((window.getSelection()?.toString() ?? "") === "") props.onClick(line.lineIndex);
      }}
      onContextMenu={openComment}
    >
      {props.commentsEnabled && (
        <span
          className={`vx-console-dot${comment ? " vx-console-dot-set" : ""}`}
          title={comment ? comment.text : "Right-click to add comment"}
          onClick={(event) => {
            if (!comment) return;
            event.stopPropagation();
            openComment(event);
          }}
        >
          ●
        </span>
      )}
      {props.showTimestamps && <span className="vx-console-time">{formatUtcTime(line.ts)}</span>}
      {line.direction === "tx" ? (
        <span className="vx-console-text vx-console-tx">
          <span className="vx-console-tag">TX</span>
          <MarkedText text={line.data} marker={props.marker} />
        </span>
      ) : (
        <span className="vx-console-text vx-console-rx">
          <ReceivedText line={line} showAnsi={props.showAnsi} marker={props.marker} />
        </span>
      )}
    </div>
  );
}

export const ConsoleRow = memo(ConsoleRowImpl);
