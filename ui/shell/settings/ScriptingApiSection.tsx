import { useShallow } from "zustand/react/shallow";
import { copy_to_clipboard } from "../../bindings/clipboard";
import { useShellStore } from "../shellStore";
import { WS_PORT_MAX, WS_PORT_MIN, connectedText, wsAddress } from "./scriptingApi";
import { applyWsPort, disableWsServer, enableWsServer } from "./wsActions";

function PortRows() {
  const { port, text, clients, error, patch } = useShellStore(
    useShallow((s) => ({
      port: s.wsPort,
      text: s.wsPortInput,
      clients: s.wsClientCount,
      error: s.wsBindError,
      patch: s.patch,
    })),
  );
  const connected = connectedText(clients);
  return (
    <>
      <div className="vx-settings-row">
        <span>Port</span>
        <span className="vx-ws-port">
          <input
            type="number"
            className="vx-select vx-ws-port-field"
            aria-label="Port"
            min={WS_PORT_MIN}
            max={WS_PORT_MAX}
            value={text}
            onChange={(e) => patch({ wsPortInput: e.target.value, wsBindError: null })}
          />
          <button type="button" className="vx-btn" onClick={() => void applyWsPort(text)}>
            Apply
          </button>
          {connected !== null && <span className="vx-scripts">{connected}</span>}
        </span>
      </div>
      {error !== null && (
        <div className="vx-danger vx-small" role="alert" data-testid="ws-error">
          {error}
        </div>
      )}
      <div className="vx-ws-address">
        <div className="vx-path-box vx-flex" data-testid="ws-address">
          {wsAddress(port)}
        </div>
        <button type="button" className="vx-btn" onClick={() => void copy_to_clipboard(wsAddress(port))}>
          Copy
        </button>
      </div>
      <p className="vx-muted vx-small">Local only — not reachable from the network.</p>
    </>
  );
}

export function ScriptingApiSection() {
  const enabled = useShellStore((s) => s.wsEnabled);
  return (
    <section className="vx-settings-section" aria-label="Scripting API">
      <div className="vx-section-heading">Scripting API</div>
      <div className="vx-settings-row">
        <span>Local WebSocket server</span>
        <span className="vx-segmented">
          <button type="button" aria-pressed={enabled} onClick={() => void enableWsServer()}>
            Enabled
          </button>
          <button type="button" aria-pressed={!enabled} onClick={() => void disableWsServer()}>
            Disabled
          </button>
        </span>
      </div>
      {enabled && <PortRows />}
    </section>
  );
}
