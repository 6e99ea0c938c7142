import { useState } from "react";
import { updateFlow } from "./updater";
import type { UpdateInfo } from "./updateFlow";
import "./notices.css";

type CheckState = { kind: "ready" } | { kind: "checking" } | { kind: "current" } | { kind: "error"; message: string };

export function UpdateCheckButton({ onUpdateFound }: { onUpdateFound: (info: UpdateInfo) => void }) {
  const [state, setState] = useState<CheckState>({ kind: "ready" });
  const check = async () => {
    setState({ kind: "checking" });
    const result = await updateFlow.checkNow();
    if (result.kind === "update") {
      setState({ kind: "ready" });
      onUpdateFound(result.info);
    } else setState(result.kind === "current" ? { kind: "current" } : { kind: "error", message: result.message });
  };
  return (
    <div className="vx-update-check">
      <button type="button" className="vx-btn" disabled={state.kind === "checking"} onClick={() => void check()}>
        {state.kind === "checking" ? "Checking…" : "Check for updates"}
      </button>
      {state.kind === "current" && <span className="vx-success">You are up to date.</span>}
      {state.kind === "error" && (
        <span className="vx-danger" title={state.message}>
          Could not reach the update server.
        </span>
      )}
    </div>
  );
}
