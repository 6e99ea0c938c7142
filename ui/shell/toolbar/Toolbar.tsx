import { logo_alt_text, logo_dark_theme, logo_light_theme } from "../../bindings/logos";
import { useShellStore } from "../shellStore";
import { BaudGroup } from "./BaudGroup";
import { LinePickers } from "./LinePickers";
import { OpenButton } from "./OpenButton";
import { PortGroup } from "./PortGroup";
import { SessionsIndicator } from "./SessionsIndicator";

export function Toolbar({ onHelp }: { onHelp: () => void }) {
  const theme = useShellStore((s) => s.theme);
  return (
    <header className="vx-toolbar">
      <img className="vx-logo" src={theme === "light" ? logo_light_theme : logo_dark_theme} alt={logo_alt_text} />
      <span className="vx-divider" />
      <PortGroup />
      <BaudGroup />
      <LinePickers />
      <OpenButton />
      <span className="vx-divider" />
      <SessionsIndicator />
      <span className="vx-flex" />
      <button type="button" className="vx-help-btn" title="Help & shortcuts" onClick={onHelp}>
        ?
      </button>
    </header>
  );
}
