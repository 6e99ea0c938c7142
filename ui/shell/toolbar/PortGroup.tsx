import { refreshPorts, selectPort } from "../connectionControls";
import { useSessionStore } from "../../session/store/sessionStore";
import { display_port_name } from "../constants";
import { useShellStore } from "../shellStore";

export function PortGroup() {
  const ports = useSessionStore((s) => s.availablePorts);
  const selected = useShellStore((s) => s.selectedPort);
  return (
    <div className="vx-pill">
      <span className="vx-pill-label">port</span>
      <select
        className="vx-pill-select vx-port-select"
        aria-label="Port"
        value={selected}
        onChange={(e) => selectPort(e.target.value)}
      >
        {ports.length === 0 && <option value="">No ports found</option>}
        {ports.length > 0 && selected !== "" && !ports.some((p) => p.name === selected) && (
          <option value={selected}>{display_port_name(selected)}</option>
        )}
        {ports.map((p) => (
          <option key={p.name} value={p.name}>
            {display_port_name(p.name)}
          </option>
        ))}
      </select>
      <button type="button" className="vx-pill-icon" title="Refresh port list" onClick={() => void refreshPorts()}>
        ↻
      </button>
    </div>
  );
}
