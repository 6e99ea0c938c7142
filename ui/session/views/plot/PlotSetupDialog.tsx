// "Configure plotting": which lines the plot reads, the marker, the plotted
// variable rules, and a preview of the session's recent received lines under
// the current choices. Every change applies at once.

import { useMemo, useState } from "react";
import { channelColourAt } from "../../../common/channelColours";
import { addPlottedRule, removeExtractRule, updateExtractRule, type ExtractRule } from "../../variables/extractRules";
import { effectivePlotConfig, type StoredPlotConfig } from "./plotConfig";
import type { PlotPoint } from "./plotParser";
import { plotPreview, type PlotPreview } from "./plotPreview";
import "./plotSetup.css";

export interface PlotSetupDialogProps {
  config: StoredPlotConfig;
  onChange: (config: StoredPlotConfig) => void;
  /** The whole shared list of extraction rules. */
  rules: readonly ExtractRule[];
  onRulesChange: (rules: ExtractRule[]) => void;
  /** Received texts among the last 400 lines of the buffer, oldest first. */
  sampleLines: readonly string[];
  onClose: () => void;
}

const Pair = () => <code>name:value</code>;

export function PlotSetupDialog({ config, onChange, rules, onRulesChange, sampleLines, onClose }: PlotSetupDialogProps) {
  const [showIgnored, setShowIgnored] = useState(true);
  const sentinelMode = config.mode === "sentinel";
  const preview = useMemo(() => plotPreview(sampleLines, effectivePlotConfig(config, rules)), [sampleLines, config, rules]);

  return (
    <div
      className="vx-modal-layer"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="vx-plotsetup" role="dialog" aria-modal="true" aria-label="Configure plotting">
        <div className="vx-plotsetup-head">
          <h2 className="vx-plotsetup-title">Configure plotting</h2>
          <button type="button" className="vx-plotsetup-close" onClick={onClose}>
            ✕
          </button>
        </div>
        <div className="vx-plotsetup-body">
          <section>
            <h3>Which lines to read</h3>
            <div className="vx-plotsetup-choices">
              <ModeChoice label="Marked lines only" note="Recommended" on={sentinelMode} onPick={() => onChange({ ...config, mode: "sentinel" })} />
              <ModeChoice label="Every line" note="May pick up log text" on={!sentinelMode} onPick={() => onChange({ ...config, mode: "auto" })} />
            </div>
            {sentinelMode ? <MarkerField config={config} onChange={onChange} /> : <AutoWarning />}
          </section>
          <section>
            <h3>How it works</h3>
            {sentinelMode ? <SentinelHowTo sentinel={config.sentinel} /> : <AutoHowTo />}
          </section>
          <section>
            <h3>Values from variable rules</h3>
            <RulesSection rules={rules} onRulesChange={onRulesChange} />
          </section>
          <section>
            <div className="vx-plotsetup-previewhead">
              <h3>Preview</h3>
              <label>
                <input type="checkbox" checked={showIgnored} onChange={(event) => setShowIgnored(event.target.checked)} />
                Show ignored lines
              </label>
            </div>
            <Preview preview={preview} config={config} showIgnored={showIgnored} />
          </section>
        </div>
        <div className="vx-plotsetup-footer">
          <button type="button" className="vx-btn" onClick={onClose}>
            Done
          </button>
        </div>
      </div>
    </div>
  );
}

function ModeChoice(props: { label: string; note: string; on: boolean; onPick: () => void }) {
  return (
    <button type="button" className={`vx-plotsetup-choice${props.on ? " vx-plotsetup-choice-on" : ""}`} onClick={props.onPick}>
      <span className="vx-plotsetup-choice-label">{props.label}</span>
      <span className="vx-plotsetup-choice-note">{props.note}</span>
    </button>
  );
}

function MarkerField({ config, onChange }: { config: StoredPlotConfig; onChange: (config: StoredPlotConfig) => void }) {
  const empty = config.sentinel === "";
  return (
    <div className="vx-plotsetup-marker">
      <label>
        Lines must start with
        <input
          className={`vx-plotsetup-markerfield${empty ? " vx-plotsetup-markerfield-empty" : ""}`}
          value={config.sentinel}
          placeholder=">"
          spellCheck={false}
          onChange={(event) => onChange({ ...config, sentinel: event.target.value })}
        />
      </label>
      {empty && <div className="vx-plotsetup-warntext">Empty marker matches nothing — the plot will stay blank.</div>}
    </div>
  );
}

function AutoWarning() {
  return (
    <div className="vx-plotsetup-warnbox">
      Every line is scanned for <Pair />. Timestamps and hex values are filtered out, but ordinary log text can still be
      picked up by mistake. Use marked lines when you can change the firmware.
    </div>
  );
}

function SentinelHowTo({ sentinel }: { sentinel: string }) {
  const marker = sentinel === "" ? ">" : sentinel;
  return (
    <div>
      <p>Print one marked line per sample:</p>
      <pre className="vx-plotsetup-example">{`Serial.println("${marker}temp:23.4,rpm:1200");`}</pre>
      <p>
        Everything after <code>{marker}</code> is read as <Pair /> pairs, separated by commas or spaces. Each distinct name
        becomes its own channel. Lines without the marker are ignored completely.
      </p>
    </div>
  );
}

function AutoHowTo() {
  return (
    <p>
      Each line is split on commas and spaces, and every clean <Pair /> pair becomes a channel. A line only counts if{" "}
      <em>all</em> of its tokens are pairs, so prose like <code>Error at line:42</code> is skipped.
    </p>
  );
}

function RulesSection({ rules, onRulesChange }: { rules: readonly ExtractRule[]; onRulesChange: (rules: ExtractRule[]) => void }) {
  return (
    <div className="vx-plotsetup-rules">
      <p>
        These are the same rules as <b>Rules → Variables</b> in the pane toolbar — editing or adding one here changes it
        there too. Tick a rule to plot the value it captures. They work in either mode above.
      </p>
      {rules.length === 0 && <div className="vx-plotsetup-muted">No variable rules yet.</div>}
      {rules.map((rule) => (
        <PlotRuleRow
          key={rule.id}
          rule={rule}
          onChange={(change) => onRulesChange(updateExtractRule(rules, rule.id, change))}
          onRemove={() => onRulesChange(removeExtractRule(rules, rule.id))}
        />
      ))}
      <button type="button" className="vx-btn vx-plotsetup-add" onClick={() => onRulesChange(addPlottedRule(rules))}>
        + Add rule
      </button>
    </div>
  );
}

interface PlotRuleRowProps {
  rule: ExtractRule;
  onChange: (change: Partial<Omit<ExtractRule, "id">>) => void;
  onRemove: () => void;
}

function PlotRuleRow({ rule, onChange, onRemove }: PlotRuleRowProps) {
  const plotted = rule.plot === true;
  return (
    <div className={`vx-plotsetup-rule${plotted ? " vx-plotsetup-rule-on" : ""}`} data-testid="plot-rule">
      <input
        type="checkbox"
        checked={plotted}
        title={plotted ? "Plotting this value" : "Plot this value"}
        onChange={(event) => onChange({ plot: event.target.checked })}
      />
      <input className="vx-plotsetup-rulename" value={rule.name} placeholder="name" onChange={(event) => onChange({ name: event.target.value })} />
      <input
        className="vx-plotsetup-rulepattern"
        value={rule.pattern}
        placeholder="match pattern e.g. battery=([\d.]+)"
        spellCheck={false}
        onChange={(event) => onChange({ pattern: event.target.value })}
      />
      {!rule.enabled && (
        <span className="vx-plotsetup-off" title="This rule is switched off under Rules → Variables">
          off
        </span>
      )}
      <button type="button" className="vx-plotsetup-remove" title="Delete rule" onClick={onRemove}>
        ✕
      </button>
    </div>
  );
}

interface PreviewProps {
  preview: PlotPreview;
  config: StoredPlotConfig;
  showIgnored: boolean;
}

function Preview({ preview, config, showIgnored }: PreviewProps) {
  if (preview.scanned === 0) {
    return (
      <div className="vx-plotsetup-muted">No received data yet. Connect and the preview will show exactly which lines get plotted.</div>
    );
  }
  const colourOf = (label: string) => channelColourAt(Math.max(0, preview.channels.indexOf(label)));
  const rows = showIgnored ? preview.rows : preview.rows.filter((row) => row.points !== null);
  return (
    <div className="vx-plotsetup-preview">
      <div className="vx-plotsetup-summary" data-testid="preview-summary">
        <b className={preview.matched === 0 ? "vx-plotsetup-count-none" : "vx-plotsetup-count"}>{preview.matched}</b> of last{" "}
        {preview.scanned} lines will be plotted
        {preview.channels.length > 0 && (
          <>
            {" "}
            →
            {preview.channels.map((label) => (
              <span key={label} className="vx-plotsetup-chip">
                <span className="vx-plotsetup-swatch" style={{ background: colourOf(label) }} />
                {label}
              </span>
            ))}
          </>
        )}
      </div>
      {preview.matched === 0 && <NothingMatches config={config} />}
      <div className="vx-plotsetup-rows">
        {rows.length === 0 && <div className="vx-plotsetup-muted">No matching lines in the recent buffer.</div>}
        {rows.map((row, i) => (
          <PlotPreviewRow key={i} text={row.text} points={row.points} colourOf={colourOf} />
        ))}
      </div>
    </div>
  );
}

function NothingMatches({ config }: { config: StoredPlotConfig }) {
  return (
    <div className="vx-plotsetup-warnbox">
      Nothing matches.{" "}
      {config.mode === "sentinel" ? (
        <>
          No recent line starts with <code>{config.sentinel === "" ? "(empty)" : config.sentinel}</code>. Either add the
          marker in firmware, or switch to <b>Every line</b>.
        </>
      ) : (
        <>
          No recent line is made up entirely of <Pair /> pairs. A regex channel may work better.
        </>
      )}
    </div>
  );
}

export interface PlotPreviewRowProps {
  text: string;
  points: readonly PlotPoint[] | null;
  colourOf: (label: string) => string;
}

export function PlotPreviewRow({ text, points, colourOf }: PlotPreviewRowProps) {
  return (
    <div className={`vx-plotsetup-row${points === null ? " vx-plotsetup-row-ignored" : " vx-plotsetup-row-plotted"}`} data-testid="preview-row">
      <span className="vx-plotsetup-rowtext">{text === "" ? " " : text}</span>
      <span className="vx-plotsetup-rowpoints">
        {points === null ? (
          <em>ignored</em>
        ) : (
          points.map((point, i) => (
            <span key={i} className="vx-plotsetup-chip">
              <span className="vx-plotsetup-swatch" style={{ background: colourOf(point.label) }} />
              {point.label} {String(point.value)}
            </span>
          ))
        )}
      </span>
    </div>
  );
}
