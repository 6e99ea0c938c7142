import { logo_alt_text, logo_dark_theme } from "../bindings/logos";

/** Shown instead of a blank window when the page address asks for a pane it cannot name. */
export function InvalidAddress({ reason }: { reason: string }) {
  return (
    <div className="vx-app">
      <header className="vx-detached-header">
        <img src={logo_dark_theme} alt={logo_alt_text} height={18} />
      </header>
      <div className="vx-error-bar" role="alert">
        <span className="vx-error-text">{reason}</span>
      </div>
    </div>
  );
}
