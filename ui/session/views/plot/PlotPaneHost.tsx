// The plot's part of a session pane: its line-selection settings, the one series the pane's plot
// views show (built also while none does, so the window's channel list stays current), and the
// setup dialog those views open.

import { useMemo, useState } from "react";
import { useStoredSetting } from "../../../common/storedSetting";
import type { PaneHostProps } from "../paneView";
import { effectivePlotConfig, PLOT_CONFIG_SETTING } from "./plotConfig";
import { PlotPaneContext, type PlotPane } from "./plotPaneContext";
import { previewSampleLines } from "./plotPreview";
import { PlotSetupDialog } from "./PlotSetupDialog";
import { usePlotSeries } from "./usePlotSeries";

export function PlotPaneHost({ context, children }: PaneHostProps) {
  const { sessionKey, session, extractRules, selectLine, selectedLine } = context;
  const [config, setConfig] = useStoredSetting(PLOT_CONFIG_SETTING);
  const [setupOpen, setSetupOpen] = useState(false);
  const data = usePlotSeries(sessionKey, session, effectivePlotConfig(config, extractRules), {
    onRebuild: () => selectLine(null),
    onChannelsChange: context.onChannelsChange,
  });
  // The plot marks commented lines only while there are comments to mark.
  const { commentsByLine } = context;
  const commentAnnotations = commentsByLine !== undefined && commentsByLine.size > 0 ? commentsByLine : undefined;
  const pane: PlotPane = useMemo(
    () => ({
      data,
      commentAnnotations,
      seekToLineIndex: selectedLine,
      onPointClick: selectLine,
      onConfigure: () => setSetupOpen(true),
    }),
    [data, commentAnnotations, selectedLine, selectLine],
  );
  return (
    <>
      <PlotPaneContext value={pane}>{children}</PlotPaneContext>
      {setupOpen && (
        <PlotSetupDialog
          config={config}
          onChange={setConfig}
          rules={extractRules}
          onRulesChange={context.setExtractRules}
          sampleLines={previewSampleLines(session.lines)}
          onClose={() => setSetupOpen(false)}
        />
      )}
    </>
  );
}
