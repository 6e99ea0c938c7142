// One half of the split view: its own mode strip, and in Console mode its own
// filter row and "▶ Live".

import type { ReactNode, Ref } from "react";
import { ConsoleView, type ConsoleHandle, type ConsoleViewProps } from "../console/ConsoleView";
import { ModeButtons } from "./ModeButtons";
import { effectiveMode, viewFor, type PaneViewContext, type ViewModeId } from "../views/registry";

interface PaneHalfProps {
  mode: ViewModeId;
  onModeChange: (mode: ViewModeId) => void;
  placement: "top" | "bottom";
  console: Omit<ConsoleViewProps, "ref">;
  consoleRef?: Ref<ConsoleHandle>;
  filterRow: ReactNode;
  showLive: boolean;
  onGoLive: () => void;
  viewContext: Omit<PaneViewContext, "placement">;
}

export function PaneHalf(props: PaneHalfProps) {
  const mode = effectiveMode(props.mode, true);
  const view = viewFor(mode);
  return (
    <div className="vx-half" data-testid={`pane-half-${props.placement}`}>
      <div className="vx-half-strip">
        <ModeButtons inHalf current={mode} onChoose={props.onModeChange} />
        {mode === "terminal" && props.filterRow}
        {mode === "terminal" && props.showLive && (
          <button type="button" className="vx-pane-button vx-golive" onClick={props.onGoLive}>
            ▶ Live
          </button>
        )}
      </div>
      <div className="vx-half-body">
        {view ? view.render({ ...props.viewContext, placement: props.placement }) : <ConsoleView {...props.console} ref={props.consoleRef} />}
      </div>
    </div>
  );
}
