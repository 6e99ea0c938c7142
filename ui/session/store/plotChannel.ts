/** One plotted channel as the session pane reports it. */
export interface PlotChannel {
  label: string;
  values: ReadonlyArray<number | null>;
}
