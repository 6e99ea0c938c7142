// One view as the pane draws it in one place (the whole body or a half). A view that follows the
// pane's autoscroll flag is drawn afresh for every session and mode, with the place it keeps for that
// session there: left paused, it is put back where it was when shown again.

import { useMemo, type ReactNode } from "react";
import { ViewPlaceContext, type ViewPlace, type ViewPlaceSlot } from "../viewPlace";
import { viewFor, type PaneViewContext, type ViewModeId } from "../views/registry";
import { placeKey, usePaneViewStore, type ViewPlacement } from "./paneViewState";

interface PlacedViewProps {
  /** The session, as Clear Screen marks name it. */
  markKey: string;
  placement: ViewPlacement;
  mode: ViewModeId;
  context: Omit<PaneViewContext, "placement">;
}

export function PlacedView({ markKey, placement, mode, context }: PlacedViewProps) {
  const view = viewFor(mode);
  const drawn = view.render({ ...context, placement });
  if (!view.follows) return drawn;
  const key = placeKey(markKey, placement, mode);
  return (
    <PlaceSlot key={key} placeKey={key} placement={placement}>
      {drawn}
    </PlaceSlot>
  );
}

function PlaceSlot({ placeKey, placement, children }: { placeKey: string; placement: ViewPlacement; children: ReactNode }) {
  const store = usePaneViewStore();
  const slot = useMemo<ViewPlaceSlot>(
    () => ({
      saved: () => store.getState().places.get(placeKey),
      keep: (place: ViewPlace | undefined) => {
        const { places } = store.getState();
        if (place) places.set(placeKey, place);
        else places.delete(placeKey);
      },
      onNewerBelow: (newer: boolean) =>
        store.getState().put("newerBelow", (was) => (was[placement] === newer ? was : { ...was, [placement]: newer })),
    }),
    [store, placeKey, placement],
  );
  return <ViewPlaceContext value={slot}>{children}</ViewPlaceContext>;
}
