// The packet decoder settings: frame mode and its settings, then the frame
// types. Every change goes upwards at once as a whole new configuration.

import { NumberEntry } from "./NumberEntry";
import { PACKET_MODES, type PacketConfig } from "./packetConfig";
import { atLeastOneEntry, gapEntry } from "./packetEditing";
import { PacketTypeList } from "./PacketTypeList";

export interface PacketConfigEditorProps {
  config: PacketConfig;
  onChange: (config: PacketConfig) => void;
}

function ModeSettings({ config, onChange }: PacketConfigEditorProps) {
  switch (config.mode) {
    case "gap":
      return (
        <div className="vx-packet-setting">
          <span>Gap threshold</span>
          <NumberEntry ariaLabel="Gap threshold" min={1} value={config.gapMs} read={gapEntry} onChange={(gapMs) => onChange({ ...config, gapMs })} />
          <span>ms</span>
          <span className="vx-packet-hint">Bytes arriving within this window are grouped into one frame.</span>
        </div>
      );
    case "delimiter":
      return (
        <div className="vx-packet-setting">
          <span>Start byte</span>
          <input aria-label="Start byte" placeholder="e.g. 02 (hex)" value={config.startByte} onChange={(e) => onChange({ ...config, startByte: e.target.value })} />
          <span>End byte</span>
          <input aria-label="End byte" placeholder="e.g. 03 (hex)" value={config.endByte} onChange={(e) => onChange({ ...config, endByte: e.target.value })} />
          <span className="vx-packet-hint">Leave blank to omit.</span>
        </div>
      );
    case "fixed":
      return (
        <div className="vx-packet-setting">
          <span>Frame length</span>
          <NumberEntry
            ariaLabel="Frame length"
            min={1}
            value={config.frameLength}
            read={atLeastOneEntry}
            onChange={(frameLength) => onChange({ ...config, frameLength })}
          />
          <span>bytes</span>
        </div>
      );
    default:
      return null;
  }
}

export function PacketConfigEditor({ config, onChange }: PacketConfigEditorProps) {
  return (
    <div className="vx-packet-editor" data-testid="packet-editor">
      <div className="vx-packet-setting">
        <span className="vx-packet-label">Frame mode</span>
        {PACKET_MODES.map((m) => (
          <button
            key={m.mode}
            type="button"
            className={`vx-packet-mode${config.mode === m.mode ? " vx-packet-on" : ""}`}
            aria-pressed={config.mode === m.mode}
            onClick={() => onChange({ ...config, mode: m.mode })}
          >
            {m.label}
          </button>
        ))}
      </div>
      <ModeSettings config={config} onChange={onChange} />
      <PacketTypeList types={config.types} onChange={(types) => onChange({ ...config, types })} />
    </div>
  );
}
