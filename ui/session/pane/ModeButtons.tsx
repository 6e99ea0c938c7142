// The view-mode switch: one button per registered mode, the current one lit.
import { availableModes, type ViewModeId } from "../views/registry";

interface ModeButtonsProps {
  /** A split-view half offers fewer modes. */
  inHalf: boolean;
  current: ViewModeId;
  onChoose: (mode: ViewModeId) => void;
}

export function ModeButtons({ inHalf, current, onChoose }: ModeButtonsProps) {
  return availableModes(inHalf).map((m) => (
    <button
      key={m.id}
      type="button"
      className={`vx-pane-button${m.id === current ? " vx-pane-button-on" : ""}`}
      onClick={() => onChoose(m.id)}
    >
      {m.label}
    </button>
  ));
}
