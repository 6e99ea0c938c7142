import { ConnectionInfoPanel } from "../ConnectionInfoPanel";
import { ErrorBoundary } from "../ErrorBoundary";
import { useShellStore } from "../shellStore";
import { ShellMacroPanel } from "./ShellMacroPanel";
import { ShellToolsDrawer } from "./ShellToolsDrawer";
import { VaultPanel } from "./VaultPanel";
import { ResizeHandle } from "./ResizeHandle";

function MacrosPlace({ hidden }: { hidden: boolean }) {
  return (
    <div className="vx-sidebar-fill" hidden={hidden}>
      <ShellMacroPanel />
    </div>
  );
}

export function Sidebar() {
  const railView = useShellStore((s) => s.railView);
  const width = useShellStore((s) => s.sidebarWidth);
  if (railView === null) return null;
  return (
    <>
      <aside className="vx-sidebar" style={{ width }}>
        <ErrorBoundary name="Side panel" resetKey={railView}>
          {railView === "vault" && <VaultPanel />}
          {railView === "conn" && <ConnectionInfoPanel />}
          {railView === "tools" && <ShellToolsDrawer />}
          <MacrosPlace hidden={railView !== "macros"} />
        </ErrorBoundary>
      </aside>
      <ResizeHandle />
    </>
  );
}
