// The pane-wide parts of the registered views, mounted once around the pane's body so that their
// settings, series and dialogs live as long as the pane, whichever modes it shows.

import type { ReactNode } from "react";
import type { PaneHostContext } from "./paneView";
import { PANE_VIEWS } from "./registry";

const HOSTS = PANE_VIEWS.flatMap((view) => (view.Host ? [view.Host] : []));

export function PaneViewHosts({ context, children }: { context: PaneHostContext; children: ReactNode }) {
  return HOSTS.reduceRight<ReactNode>((inner, Host) => <Host context={context}>{inner}</Host>, children);
}
