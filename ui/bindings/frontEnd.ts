// What the page's primitives (`transport.ts`) need of the front-end that carries them, the desktop
// window (`desktopWindow.ts`) or the browser bridge (`bridge.ts`), and the calling window's label,
// which both send along.

export interface FrontEnd {
  /** Carries one call; resolves with its answer as JSON, rejects with the rejection value (a text). */
  call(command: string, args: object): Promise<unknown>;
  /** Makes events reach this page's listeners (`eventDispatch.ts`); resolves once they can. */
  hearEvents(): Promise<void>;
}

/**
 * The calling window's label: given by the desktop shell; in the bridge, the browser window's name for a
 * detached window (opened with its label as the name), else "main".
 */
export function windowLabel(): string {
  const given = (window as unknown as { __VELLOX_WINDOW_LABEL__?: unknown }).__VELLOX_WINDOW_LABEL__;
  if (typeof given === "string") return given;
  return window.name.startsWith("pane-") ? window.name : "main";
}
