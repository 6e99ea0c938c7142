// The console as the session pane draws it: the pane's filtered lines. The top half of a split keeps
// no handle.

import { useContext } from "react";
import { ConsolePaneContext } from "../../console/consolePane";
import { ConsoleView } from "../../console/ConsoleView";
import type { PaneViewContext } from "../paneView";

function ConsolePaneView({ context }: { context: PaneViewContext }) {
  const pane = useContext(ConsolePaneContext);
  if (pane === null) return null;
  return (
    <ConsoleView
      {...pane.view}
      status={context.session.status}
      autoScroll={context.autoScroll}
      onAutoScrollChange={context.onAutoScrollChange}
      ref={context.placement === "top" ? undefined : pane.handle}
    />
  );
}

export function consolePaneView(context: PaneViewContext) {
  return <ConsolePaneView context={context} />;
}
