import { canOpenSelected, showNeighbourTab } from "./shortcutRules";
import { connectPort } from "./connectionControls";
import { CLEAR_SCREEN_EVENT } from "../session/pane/clearScreenEvent";


function inTextField(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.tagName === "SELECT";
}

/**
 * Ctrl/Cmd+K opens the selected port, Ctrl/Cmd+L clears the main pane, Ctrl/Cmd+[ and ] show the
 * previous and the next tab; returns the remover.
 */
export function installShortcuts(): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    if (!(event.ctrlKey || event.metaKey) || inTextField(event.target)) return;
    if (event.key === "k") {
      event.preventDefault();
      if (canOpenSelected()) void connectPort();
    } else if (event.key === "l") {
      event.preventDefault();
      window.dispatchEvent(new CustomEvent(CLEAR_SCREEN_EVENT, { detail: { paneId: "main-pane" } }));
    } else if (event.key === "[" || event.key === "]") {
      event.preventDefault();
      showNeighbourTab(event.key === "]" ? 1 : -1);
    }
  };
  window.addEventListener("keydown", onKeyDown);
  return () => window.removeEventListener("keydown", onKeyDown);
}
