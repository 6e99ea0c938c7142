// The console: a virtualised list of session lines with time stamps, ANSI
// colours, filter marks, rule tints and autoscroll.

import { useCallback, useEffect, useImperativeHandle, useLayoutEffect, useMemo, useRef, type Ref } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import type { Comment } from "../bindings/records";
import type { SessionLine, SessionStatus } from "./sessionTypes";
import { compileRuleMatchers, firstMatchingRule, type HighlightRule, type RuleMatcher } from "./highlightRules";
import { findLinePosition, firstLineAtOrAfter } from "./lineFilter";
import { strippedText } from "./stripAnsi";
import { compileUserPattern } from "./userPattern";
import { ConsoleRow } from "./ConsoleRow";
import "./console.css";

export interface ConsoleHandle {
  scrollToBottom: () => void;
  scrollToLine: (lineIndex: number) => void;
}

export interface ConsoleViewProps {
  /** Already filtered by the pane, in buffer order. May be the store's own array, changed in place. */
  lines: readonly SessionLine[];
  /** Changes whenever `lines` changes content (the session's change counter). */
  version: number;
  status: SessionStatus;
  autoScroll: boolean;
  onAutoScrollChange: (atBottom: boolean) => void;
  showTimestamps: boolean;
  showAnsi: boolean;
  highlight?: { text: string; isRegex: boolean };
  screenStartIndex: number;
  highlightRules: readonly HighlightRule[];
  commentsByLine?: ReadonlyMap<number, Comment>;
  onLineContextMenu?: (lineIndex: number, text: string, x: number, y: number) => void;
  highlightedLineIndex: number | null;
  onLineClick: (lineIndex: number) => void;
  paddingBottom?: number;
  ref?: Ref<ConsoleHandle>;
}

const ESTIMATED_ROW_HEIGHT = 20;
const OVERSCAN_ROWS = 20;
const BOTTOM_SLACK = 50;

export function snapToPixel(offset: number, ratio = window.devicePixelRatio || 1): number {
  return Math.round(offset * ratio) / ratio;
}

// Rule tints per line object, for one matcher list; rebuilt with the rules.
function useRuleLookup(rules: readonly HighlightRule[]) {
  return useMemo(() => {
    const matchers = compileRuleMatchers(rules);
    const cache = new WeakMap<SessionLine, RuleMatcher | null>();
    return (line: SessionLine): RuleMatcher | null => {
      if (matchers.length === 0) return null;
      let found = cache.get(line);
      if (found === undefined) {
        found = firstMatchingRule(matchers, strippedText(line));
        cache.set(line, found);
      }
      return found;
    };
  }, [rules]);
}

export function ConsoleView(props: ConsoleViewProps) {
  const { lines, autoScroll, onAutoScrollChange, ref } = props;
  const scrollRef = useRef<HTMLDivElement>(null);
  const ownScroll = useRef(false);
  const firstRow = firstLineAtOrAfter(lines, props.screenStartIndex);
  const rowCount = lines.length - firstRow;

  const filterText = props.highlight?.text ?? "";
  const filterIsRegex = props.highlight?.isRegex ?? false;
  const marker = useMemo(
    () => (filterText === "" ? null : compileUserPattern(filterText, filterIsRegex)),
    [filterText, filterIsRegex],
  );
  const ruleFor = useRuleLookup(props.highlightRules);

  const virtualizer = useVirtualizer({
    count: rowCount,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ESTIMATED_ROW_HEIGHT,
    overscan: OVERSCAN_ROWS,
    getItemKey: (i) => lines[firstRow + i]?.lineIndex ?? -1 - i,
    paddingEnd: props.paddingBottom ?? 0,
  });

  const markOwnScroll = useCallback(() => {
    ownScroll.current = true;
    requestAnimationFrame(() => {
      ownScroll.current = false;
    });
  }, []);

  const scrollToBottom = useCallback(() => {
    const el = scrollRef.current;
    if (!el) return;
    markOwnScroll();
    el.scrollTop = el.scrollHeight;
  }, [markOwnScroll]);

  useImperativeHandle(
    ref,
    () => ({
      scrollToBottom,
      scrollToLine: (lineIndex: number) => {
        const at = findLinePosition(lines, lineIndex);
        if (at < firstRow) return;
        virtualizer.scrollToIndex(at - firstRow, { align: "center" });
      },
    }),
    [scrollToBottom, lines, firstRow, virtualizer],
  );

  const totalSize = virtualizer.getTotalSize();
  useLayoutEffect(() => {
    if (autoScroll && rowCount > 0) scrollToBottom();
  }, [rowCount, autoScroll, totalSize, props.version, scrollToBottom]);

  useEffect(() => {
    const el = scrollRef.current;
    if (!el) return;
    const onScroll = () => {
      if (ownScroll.current) return;
      onAutoScrollChange(el.scrollTop + el.clientHeight >= el.scrollHeight - BOTTOM_SLACK);
    };
    el.addEventListener("scroll", onScroll, { passive: true });
    return () => el.removeEventListener("scroll", onScroll);
  }, [onAutoScrollChange]);

  const commentsEnabled = props.commentsByLine !== undefined;
  return (
    <div className="vx-console-frame">
      {props.status === "waiting" && <div className="vx-console-banner">Device disconnected — waiting to reconnect…</div>}
      <div className="vx-console" ref={scrollRef} data-testid="console">
      {rowCount === 0 ? (
        <div className="vx-console-empty">{props.highlight ? "No lines match filter" : "Waiting for data…"}</div>
      ) : (
        <div className="vx-console-rows" style={{ height: totalSize }}>
          {virtualizer.getVirtualItems().map((item) => {
            const line = lines[firstRow + item.index];
            if (!line) return null;
            return (
              <div
                key={item.key}
                data-index={item.index}
                ref={virtualizer.measureElement}
                className="vx-console-slot"
                style={{ transform: `translateY(${snapToPixel(item.start)}px)` }}
              >
                <ConsoleRow
                  line={line}
                  showTimestamps={props.showTimestamps}
                  showAnsi={props.showAnsi}
                  marker={marker}
                  rule={ruleFor(line)}
                  selected={props.highlightedLineIndex === line.lineIndex}
                  comment={props.commentsByLine?.get(line.lineIndex)}
                  commentsEnabled={commentsEnabled}
                  onClick={props.onLineClick}
                  onContextMenu={props.onLineContextMenu}
                />
              </div>
            );
          })}
        </div>
      )}
      </div>
    </div>
  );
}
