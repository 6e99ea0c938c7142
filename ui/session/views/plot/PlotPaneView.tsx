// The plot view as a pane view: draws the series of the surrounding pane. The
// chart widget is loaded the first time a plot is shown, not with the app.

import { lazy, Suspense, useContext } from "react";
import { PlotPaneContext } from "./plotPaneContext";

const PlotView = lazy(() => import("./PlotView").then((module) => ({ default: module.PlotView })));

export function PlotPaneView() {
  const pane = useContext(PlotPaneContext);
  if (pane === null) return null;
  return (
    <Suspense fallback={<div className="vx-plot" />}>
      <PlotView
        data={pane.data}
        commentAnnotations={pane.commentAnnotations}
        seekToLineIndex={pane.seekToLineIndex}
        onPointClick={pane.onPointClick}
        onConfigure={pane.onConfigure}
      />
    </Suspense>
  );
}

export const plotView = () => <PlotPaneView />;
