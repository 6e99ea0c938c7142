// One half of the split view: its own mode strip, and in a mode that shows the pane's lines its own
// filter row and "▶ Live".

import type { ReactNode } from "react";
import { ModeButtons } from "./ModeButtons";
import { effectiveMode, viewFor, type PaneViewContext, type ViewModeId } from "../views/registry";
import { PlacedView } from "./PlacedView";

interface PaneHalfProps {
  mode: ViewModeId;
  onModeChange: (mode: ViewModeId) => void;
  placement: "top" | "bottom";
  filterRow: ReactNode;
  showLive: boolean;
  onGoLive: () => void;
  /** The session shown, as Clear Screen marks name it. */
  markKey: string;
  viewContext: Omit<PaneViewContext, "placement">;
}

export function PaneHalf(props: PaneHalfProps) {
  const mode = effectiveMode(props.mode, true);
  const view = viewFor(mode);
  return (
    <div className="vx-half" data-testid={`pane-half-${props.placement}`}>
      <div className="vx-half-strip">
        <ModeButtons inHalf current={mode} onChoose={props.onModeChange} />
        {view.showsLines && props.filterRow}
        {view.showsLines && props.showLive && (
          <button type="button" className="vx-pane-button vx-golive" onClick={props.onGoLive}>
            ▶ Live
          </button>
        )}
      </div>
      <div className="vx-half-body">
        <PlacedView markKey={props.markKey} placement={props.placement} mode={mode} context={props.viewContext} />
      </div>
    </div>
  );
}
