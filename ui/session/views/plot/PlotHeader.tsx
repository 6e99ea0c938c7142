// The plot view's header: per-channel figures over the visible window, the
// note of a thinned recording, "Plot setup", live state, window size and CSV.

import { channelColourAt } from "../../../common/channelColours";
import { exportPlotCsv } from "./plotCsv";
import { channelWindowStats, formatPlotValue, thinnedNote } from "./plotFigures";
import type { PlotData } from "./plotSeries";

export interface PlotHeaderProps {
  data: PlotData;
  start: number;
  end: number;
  live: boolean;
  sizeText: string;
  onSizeTextChange: (text: string) => void;
  /** The field was left (or Enter pressed). */
  onSizeTextCommit: () => void;
  onGoLive: () => void;
  onConfigure?: () => void;
}

export function PlotHeader(props: PlotHeaderProps) {
  const { data, start, end, live } = props;
  const hasChannels = data.channels.length > 0;
  const note = thinnedNote(data);
  return (
    <div className="vx-plot-header">
      <div className="vx-plot-figures">
        {!hasChannels && <em className="vx-plot-nodata">No data yet</em>}
        {data.channels.map((channel, i) => {
          const stats = channelWindowStats(channel, start, end);
          return (
            <span key={`${i}-${channel.label}`} className="vx-plot-channel" data-testid="plot-channel">
              <span className="vx-plot-swatch" style={{ background: channelColourAt(i) }} />
              <span className="vx-plot-label">{channel.label}</span>
              <span className="vx-plot-current">{formatPlotValue(stats.current)}</span>
              <span className="vx-plot-stats">
                {`↓${formatPlotValue(stats.min)} ↑${formatPlotValue(stats.max)} ⌀${formatPlotValue(stats.avg)}`}
              </span>
            </span>
          );
        })}
        {note !== null && (
          <span className="vx-plot-thinned" title={note.title}>
            {note.text}
          </span>
        )}
      </div>
      <div className="vx-plot-controls">
        {props.onConfigure && (
          <button type="button" className="vx-plot-button" title="Choose which lines and values get plotted" onClick={props.onConfigure}>
            ⚙ Plot setup
          </button>
        )}
        {hasChannels &&
          (live ? (
            <span className="vx-plot-live">
              <span className="vx-plot-live-dot" />
              LIVE
            </span>
          ) : (
            <button type="button" className="vx-plot-button" title="Resume live view" onClick={props.onGoLive}>
              ▶ Go Live
            </button>
          ))}
        <label className="vx-plot-size">
          pts
          <input
            type="number"
            min={10}
            max={10000}
            value={props.sizeText}
            onChange={(event) => props.onSizeTextChange(event.target.value)}
            onBlur={props.onSizeTextCommit}
            onKeyDown={(event) => {
              if (event.key === "Enter") event.currentTarget.blur();
            }}
          />
        </label>
        <button
          type="button"
          className="vx-plot-button"
          title="Export visible window as CSV"
          disabled={!hasChannels}
          onClick={() => exportPlotCsv(data, start, end)}
        >
          ↓ CSV
        </button>
      </div>
    </div>
  );
}
