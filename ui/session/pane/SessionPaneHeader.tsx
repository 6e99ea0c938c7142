// The pane's header (filter, rules, view modes, split, input mode, pop-out, options) and the rules panel
// it opens.
import { memo } from "react";
import { HighlightRulesEditor } from "../console/HighlightRulesEditor";
import { activeRulesCount } from "../variables/rulesCount";
import { ExtractRulesEditor } from "../variables/ExtractRulesEditor";
import { InputModePicker } from "../input/InputModePicker";
import { effectiveMode, viewFor } from "../views/registry";
import { ModeButtons } from "./ModeButtons";
import { OptionsMenu } from "./OptionsMenu";
import { PaneFilterBox } from "./PaneFilterBox";
import type { PaneHeaderParts } from "./paneParts";
import { chooseInputMode, usePanePut, usePaneView } from "./paneViewState";

const RULES_TABS = [
  ["highlight", "Highlights"],
  ["variables", "Variables"],
] as const;

export const SessionPaneHeader = memo(function SessionPaneHeader({ parts }: { parts: PaneHeaderParts }) {
  const { isLive, isConnected, narrow } = parts;
  const split = usePaneView("split");
  const options = usePaneView("options");
  const menuOpen = usePaneView("menuOpen");
  const rulesOpen = usePaneView("rulesOpen");
  const rulesTab = usePaneView("rulesTab");
  const inputMode = usePaneView("inputMode");
  const viewMode = usePaneView("viewMode");
  const newerBelow = usePaneView("newerBelow");
  const put = usePanePut();
  const fullMode = effectiveMode(viewMode, false);

  return (
    <>
      <div className="vx-pane-header">
        {!split && (
          <PaneFilterBox withRules activeRules={activeRulesCount(parts.highlightRules, parts.extractRules)} />
        )}
        {/* Its room is kept while it is not offered, so the buttons after it stay where they are. */}
        {!split && (
          <span className="vx-golive-room">
            {isLive && !options.autoScroll && viewFor(fullMode).follows && newerBelow.full && (
              <button type="button" className="vx-pane-button vx-golive" title="Resume live scrolling" onClick={parts.goLive}>
                ▶ Go Live
              </button>
            )}
          </span>
        )}
        {!split && (
          <div className="vx-pane-modes">
            <ModeButtons inHalf={false} current={fullMode} onChoose={(mode) => put("viewMode", mode)} />
          </div>
        )}
        <span className="vx-pane-gap" />
        <button
          type="button"
          className={`vx-pane-button${split ? " vx-pane-button-on" : ""}`}
          title={split ? "Exit split view" : "Split into two panes"}
          onClick={() => put("split", (s) => !s)}
        >
          ⊟ Split
        </button>
        {!narrow && isLive && (
          <InputModePicker mode={inputMode} onChange={(mode) => chooseInputMode(put, mode)} disabled={!isConnected} />
        )}
        {!narrow && parts.onPopOut && (
          <button type="button" className="vx-pane-button" title="Pop out into its own window" onClick={parts.onPopOut}>
            ⧉ Pop out
          </button>
        )}
        <div className="vx-menu-anchor">
          <button
            type="button"
            className="vx-pane-button"
            title="Pane options"
            data-options-toggle=""
            onClick={() => put("menuOpen", (o) => !o)}
          >
            ⋯
          </button>
          {menuOpen && <OptionsMenu parts={parts} />}
        </div>
      </div>
      {!split && rulesOpen && (
        <div className="vx-rules-panel">
          <div className="vx-rules-tabs">
            {RULES_TABS.map(([tab, label]) => (
              <button
                key={tab}
                type="button"
                className={`vx-rules-tab${rulesTab === tab ? " vx-rules-tab-on" : ""}`}
                onClick={() => put("rulesTab", tab)}
              >
                {label}
              </button>
            ))}
          </div>
          {rulesTab === "highlight" ? (
            <HighlightRulesEditor rules={parts.highlightRules} onChange={parts.setHighlightRules} />
          ) : (
            <ExtractRulesEditor rules={parts.extractRules} onChange={parts.setExtractRules} />
          )}
        </div>
      )}
    </>
  );
});
