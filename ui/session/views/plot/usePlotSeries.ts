// The pane's plot series: rebuilt when the session or the effective
// configuration changes, extended with only the new lines on every change of
// the session's counter.

import { useEffect, useRef, useState } from "react";
import type { SessionRecord } from "../../store/sessionTypes";
import type { PlotConfig } from "./plotParser";
import { appendPlotSamples, buildPlotData, createPlotBuilder, emptyPlotData, type PlotChannel, type PlotData } from "./plotSeries";

export interface PlotSeriesHandlers {
  /** After every rebuild (the pane clears its selected line). */
  onRebuild?: () => void;
  /** After every change of the channel list. */
  onChannelsChange?: (channels: PlotChannel[]) => void;
}

export function usePlotSeries(
  sessionKey: string,
  session: SessionRecord | null,
  config: PlotConfig,
  { onRebuild, onChannelsChange }: PlotSeriesHandlers = {},
): PlotData {
  const builder = useRef(createPlotBuilder(config));
  const [data, setData] = useState<PlotData>(emptyPlotData);
  const configText = JSON.stringify(config);
  const latest = useRef({ session, config, onRebuild, onChannelsChange });
  latest.current = { session, config, onRebuild, onChannelsChange };

  useEffect(() => {
    setData(buildPlotData(builder.current, latest.current.session, latest.current.config));
    latest.current.onRebuild?.();
  }, [sessionKey, configText]);

  const version = session?._v;
  useEffect(() => {
    const next = appendPlotSamples(builder.current, latest.current.session);
    if (next !== null) setData(next);
  }, [version]);

  useEffect(() => {
    latest.current.onChannelsChange?.(data.channels);
  }, [data.channels]);

  return data;
}
