import { StrictMode, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { AppShell } from "./AppShell";
import { DetachedPaneWindow } from "./detached/DetachedPaneWindow";
import { takeHandover } from "./detached/handover";
import { ErrorBoundary } from "./ErrorBoundary";
import { InvalidAddress } from "./InvalidAddress";
import { selectRootView } from "./paneSnapshot";
import { readPreferences } from "./preferences";
import { useShellStore } from "./shellStore";
import "./styles/fonts.css";
import "./styles/theme.css";
import "./styles/shell.css";

function rootView(): ReactNode {
  const view = selectRootView(window.location.hash);
  switch (view.kind) {
    case "pane":
      return <DetachedPaneWindow sessionKey={view.sessionKey} handover={takeHandover(view.sessionKey)} />;
    case "invalid":
      return <InvalidAddress reason={view.reason} />;
    case "main":
      // The main window reads its stored preferences once, as its root view is created.
      useShellStore.getState().hydrate(readPreferences());
      return <AppShell />;
  }
}

const rootElement = document.getElementById("root");
if (rootElement) {
  createRoot(rootElement).render(
    <StrictMode>
      <ErrorBoundary name="Window">{rootView()}</ErrorBoundary>
    </StrictMode>,
  );
}
