// The "CRC" tab of the Tools panel: a preset or custom CRC of typed text or
// hex bytes, with the result in hexadecimal, decimal and bytes and the
// algorithm's check value. Nothing is stored; the state goes with the tab.

import { useEffect, useMemo, useRef, useState } from "react";
import { copy_to_clipboard } from "../bindings/clipboard";
import {
  CRC_CHECK_INPUT,
  CRC_MENU_LABELS,
  CUSTOM_FIELD_LABELS,
  DEFAULT_CUSTOM_FIELDS,
  INVALID_PARAMETERS,
  DEFAULT_PRESET_INDEX,
  chosenParams,
  computeCrc,
  crcBytes,
  crcHex,
  parseCrcInput,
  type CrcInputMode,
  type CrcParams,
  type CustomCrcField,
  type CustomCrcFields,
} from "./crc";
import "./crcCalculator.css";

const COPIED_MS = 1500;

export function CrcCalculator() {
  const [menuIndex, setMenuIndex] = useState(DEFAULT_PRESET_INDEX);
  const [inputMode, setInputMode] = useState<CrcInputMode>("text");
  const [input, setInput] = useState("");
  const [fields, setFields] = useState<CustomCrcFields>(DEFAULT_CUSTOM_FIELDS);
  const choice = useMemo(() => chosenParams(menuIndex, fields), [menuIndex, fields]);
  const parsedInput = useMemo(() => parseCrcInput(input, inputMode), [input, inputMode]);
  const isCustom = menuIndex >= CRC_MENU_LABELS.length - 1;

  const switchMode = (mode: CrcInputMode) => {
    setInputMode(mode);
    setInput("");
  };

  return (
    <div className="vx-crc">
      <label className="vx-crc-label">
        Algorithm preset
        <select value={menuIndex} onChange={(event) => setMenuIndex(Number(event.target.value))}>
          {CRC_MENU_LABELS.map((label, index) => (
            <option key={label} value={index}>
              {label}
            </option>
          ))}
        </select>
      </label>
      {isCustom ? (
        <CustomFields fields={fields} onChange={setFields} refused={choice.ok ? null : choice} />
      ) : (
        choice.ok && <PresetFigures params={choice.params} />
      )}
      <hr className="vx-crc-rule" />
      <div className="vx-crc-modes">
        <ToggleButton on={inputMode === "text"} onClick={() => switchMode("text")}>
          ASCII
        </ToggleButton>
        <ToggleButton on={inputMode === "hex"} onClick={() => switchMode("hex")}>
          Hex
        </ToggleButton>
      </div>
      <textarea
        className="vx-crc-input"
        rows={4}
        spellCheck={false}
        value={input}
        placeholder={inputMode === "text" ? "Type or paste text…" : "41 42 43  or  414243"}
        onChange={(event) => setInput(event.target.value)}
      />
      {parsedInput.kind === "invalidHex" ? (
        <div className="vx-crc-error">
          Invalid hex — use pairs like <code>41 42</code> or <code>4142</code>
        </div>
      ) : (
        choice.ok &&
        (parsedInput.kind === "bytes" ? (
          <CrcResult params={choice.params} bytes={parsedInput.bytes} />
        ) : (
          <div className="vx-crc-prompt">Enter data above to compute</div>
        ))
      )}
      {choice.ok && (
        <div className="vx-crc-check">
          Check (CRC of <span className="vx-crc-mono">"{CRC_CHECK_INPUT}"</span>): {crcHex(choice.check, choice.params.width)}
        </div>
      )}
    </div>
  );
}

function ToggleButton({ on, onClick, children }: { on: boolean; onClick: () => void; children: string }) {
  return (
    <button type="button" className={`vx-crc-toggle${on ? " vx-crc-toggle-on" : ""}`} onClick={onClick}>
      {children}
    </button>
  );
}

interface CustomFieldsProps {
  fields: CustomCrcFields;
  onChange: (fields: CustomCrcFields) => void;
  /** The field the parameters were refused for and why, or null while they are valid. */
  refused: { field: CustomCrcField; reason: string } | null;
}

const TEXT_FIELDS = Object.entries(CUSTOM_FIELD_LABELS) as [CustomCrcField, string][];

function CustomFields({ fields, onChange, refused }: CustomFieldsProps) {
  return (
    <div className="vx-crc-custom">
      {TEXT_FIELDS.map(([key, label]) => (
        <label key={key} className="vx-crc-label">
          {label}
          <input
            className={refused?.field === key ? "vx-crc-mono vx-crc-invalid" : "vx-crc-mono"}
            spellCheck={false}
            aria-invalid={refused?.field === key}
            value={fields[key]}
            onChange={(event) => onChange({ ...fields, [key]: event.target.value })}
          />
        </label>
      ))}
      {(["refIn", "refOut"] as const).map((key) => (
        <div key={key} className="vx-crc-label">
          {key === "refIn" ? "RefIn" : "RefOut"}
          <ToggleButton on={fields[key]} onClick={() => onChange({ ...fields, [key]: !fields[key] })}>
            {fields[key] ? "true" : "false"}
          </ToggleButton>
        </div>
      ))}
      {refused !== null && <div className="vx-crc-error" role="alert">{`${INVALID_PARAMETERS}: ${refused.reason}`}</div>}
    </div>
  );
}

function PresetFigures({ params }: { params: CrcParams }) {
  const figures: [string, string][] = [
    ["Width", `${params.width} bit`],
    ["Poly", crcHex(params.poly, params.width)],
    ["Init", crcHex(params.init, params.width)],
    ["XorOut", crcHex(params.xorOut, params.width)],
    ["RefIn", String(params.refIn)],
    ["RefOut", String(params.refOut)],
  ];
  return (
    <div className="vx-crc-figures">
      {figures.map(([name, value]) => (
        <div key={name}>
          <div className="vx-crc-figure-name">{name}</div>
          <div className="vx-crc-mono">{value}</div>
        </div>
      ))}
    </div>
  );
}

function CrcResult({ params, bytes }: { params: CrcParams; bytes: Uint8Array }) {
  const value = computeCrc(bytes, params);
  const hex = crcHex(value, params.width);
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = async () => {
    if (!(await copy_to_clipboard(hex))) return;
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };

  return (
    <div className="vx-crc-result">
      <div className="vx-crc-result-head">
        <span className="vx-crc-value">{hex}</span>
        <button type="button" className="vx-crc-toggle" onClick={() => void copy()}>
          {copied ? "Copied!" : "Copy"}
        </button>
      </div>
      <dl className="vx-crc-details">
        <dt>Decimal</dt>
        <dd className="vx-crc-mono">{value}</dd>
        <dt>Bytes</dt>
        <dd className="vx-crc-mono">{crcBytes(value, params.width)}</dd>
        <dt>Input</dt>
        <dd className="vx-crc-mono">{bytes.length} B</dd>
      </dl>
    </div>
  );
}
