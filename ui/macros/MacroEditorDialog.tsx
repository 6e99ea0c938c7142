// Creates or changes one macro: label, payload as text or hex, run mode with
// its fields, group and accent colour. Hands the built record to `onSave`;
// the caller saves it and closes the dialog (a failed save leaves it open).

import { useEffect, useRef, useState, type ReactNode } from "react";
import type { Macro } from "../bindings/records";
import { buildMacro, macroForm, type MacroForm } from "./macroForm";
import { groupSuggestions } from "./macroGroups";
import { CHANNEL_COUNT, channelColour } from "../common/channelColours";
import "./macros.css";

export interface MacroEditorDialogProps {
  /** The macro to edit, or null for a new one. */
  macro: Macro | null;
  /** The named groups of the panel, in panel order. */
  groups: readonly string[];
  onSave: (macro: Macro) => void;
  onClose: () => void;
}

const SUGGESTIONS_LINGER_MS = 120;

export function MacroEditorDialog({ macro, groups, onSave, onClose }: MacroEditorDialogProps) {
  const [form, setForm] = useState<MacroForm>(() => macroForm(macro));
  const update = (change: Partial<MacroForm>) => setForm((current) => ({ ...current, ...change }));
  const canSave = form.label.trim() !== "";

  const save = () => {
    const built = buildMacro(form, macro?.id ?? null);
    if (built !== null) onSave(built);
  };

  return (
    <div
      className="vx-macro-layer"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="vx-macro-dialog" role="dialog" aria-modal="true" aria-label={macro ? "Edit macro" : "New macro"}>
        <h2 className="vx-macro-dialog-title">{macro ? "Edit macro" : "New macro"}</h2>
        <Field label="Label">
          <input
            autoFocus
            value={form.label}
            maxLength={40}
            placeholder="e.g. Reset device"
            onChange={(event) => update({ label: event.target.value })}
            onKeyDown={(event) => {
              if (event.key === "Enter") save();
              else if (event.key === "Escape") onClose();
            }}
          />
        </Field>
        <Field label="Payload" hint={form.mode === "hex" ? "(hex bytes e.g. 03 0A FF)" : "(\\r, \\n, \\t supported)"}>
          <textarea
            className="vx-macro-mono"
            rows={2}
            value={form.payload}
            placeholder={form.mode === "hex" ? "03 0A FF" : "reset\\r\\n"}
            spellCheck={false}
            onChange={(event) => update({ payload: event.target.value })}
          />
        </Field>
        <Field label="Payload mode">
          <Choice options={[["text", "TEXT"], ["hex", "HEX"]]} value={form.mode} onChange={(mode) => update({ mode })} />
        </Field>
        <Field label="Run mode">
          <Choice
            options={[["manual", "Button"], ["triggered", "⚡ Triggered"], ["scheduled", "⏱ Scheduled"]]}
            value={form.runMode}
            onChange={(runMode) => update({ runMode })}
          />
        </Field>
        {form.runMode === "triggered" && <TriggerFields form={form} update={update} />}
        {form.runMode === "scheduled" && <ScheduleFields form={form} update={update} />}
        <Field label="Group" hint="(optional)">
          <GroupInput value={form.group} groups={groups} onChange={(group) => update({ group })} />
        </Field>
        <Field label="Accent color">
          <ColorChoice value={form.color} onChange={(color) => update({ color })} />
        </Field>
        <div className="vx-macro-dialog-buttons">
          <button type="button" className="vx-macro-btn" onClick={onClose}>
            Cancel
          </button>
          <button
            type="button"
            className="vx-macro-btn vx-macro-btn-primary"
            disabled={!canSave}
            style={{ opacity: canSave ? 1 : 0.45 }}
            onClick={save}
          >
            Save
          </button>
        </div>
      </div>
    </div>
  );
}

function Field({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
  return (
    <div className="vx-macro-field">
      <div className="vx-macro-field-label">
        {label}
        {hint !== undefined && <span className="vx-macro-hint"> {hint}</span>}
      </div>
      {children}
    </div>
  );
}

function Choice<T extends string>(props: { options: [T, string][]; value: T; onChange: (value: T) => void }) {
  return (
    <div className="vx-macro-choice">
      {props.options.map(([value, label]) => (
        <button
          key={value}
          type="button"
          className={value === props.value ? "vx-macro-btn vx-macro-on" : "vx-macro-btn"}
          aria-pressed={value === props.value}
          onClick={() => props.onChange(value)}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

type FieldsProps = { form: MacroForm; update: (change: Partial<MacroForm>) => void };

function TriggerFields({ form, update }: FieldsProps) {
  return (
    <>
      <Field label="Match pattern">
        <input
          className="vx-macro-mono"
          value={form.triggerPattern}
          placeholder={form.triggerIsRegex ? "e.g. ERROR|FAULT" : "e.g. login:"}
          spellCheck={false}
          onChange={(event) => update({ triggerPattern: event.target.value })}
        />
      </Field>
      <label className="vx-macro-check">
        <input
          type="checkbox"
          checked={form.triggerIsRegex}
          onChange={(event) => update({ triggerIsRegex: event.target.checked })}
        />
        Regex pattern
      </label>
      <p className="vx-macro-note">Fires once each time an incoming line matches the pattern while armed.</p>
    </>
  );
}

function ScheduleFields({ form, update }: FieldsProps) {
  return (
    <>
      <div className="vx-macro-pair">
        <Field label="Interval (ms)">
          <input
            type="number"
            min={50}
            value={form.intervalText}
            onChange={(event) => update({ intervalText: event.target.value })}
          />
        </Field>
        <Field label="Repeat count">
          <input
            type="number"
            min={0}
            value={form.repeatText}
            onChange={(event) => update({ repeatText: event.target.value })}
          />
        </Field>
      </div>
      <p className="vx-macro-note">Count 0 = repeat forever until manually stopped.</p>
    </>
  );
}

function GroupInput(props: { value: string; groups: readonly string[]; onChange: (value: string) => void }) {
  const [open, setOpen] = useState(false);
  const hideTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(hideTimer.current), []);
  const suggestions = open ? groupSuggestions(props.groups, props.value) : [];

  return (
    <div className="vx-macro-group-input">
      <input
        value={props.value}
        placeholder="e.g. ESP32, AT Commands…"
        onFocus={() => {
          clearTimeout(hideTimer.current);
          setOpen(true);
        }}
        // Hidden a moment later so that a click on a suggestion still lands.
        onBlur={() => {
          hideTimer.current = setTimeout(() => setOpen(false), SUGGESTIONS_LINGER_MS);
        }}
        onChange={(event) => {
          props.onChange(event.target.value);
          setOpen(true);
        }}
      />
      {suggestions.length > 0 && (
        <ul className="vx-macro-suggestions" role="listbox">
          {suggestions.map((name) => (
            <li
              key={name}
              role="option"
              aria-selected={false}
              onMouseDown={(event) => {
                event.preventDefault();
                props.onChange(name);
                setOpen(false);
              }}
            >
              {name}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function ColorChoice(props: { value: number | null; onChange: (value: number | null) => void }) {
  const channels = Array.from({ length: CHANNEL_COUNT }, (_, i) => i + 1);
  return (
    <div className="vx-macro-colors">
      <button
        type="button"
        title="None"
        className={props.value === null ? "vx-macro-swatch-none vx-macro-ringed" : "vx-macro-swatch-none"}
        onClick={() => props.onChange(null)}
      >
        –
      </button>
      {channels.map((channel) => (
        <button
          key={channel}
          type="button"
          title={`Channel ${channel}`}
          className={props.value === channel ? "vx-macro-swatch vx-macro-ringed" : "vx-macro-swatch"}
          style={{ background: channelColour(channel) }}
          onClick={() => props.onChange(channel)}
        />
      ))}
    </div>
  );
}
