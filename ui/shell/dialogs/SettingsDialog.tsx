import { useShallow } from "zustand/react/shallow";
import { baud_rate_choices, channelColour } from "../constants";
import { MoonIcon, SunIcon } from "../icons";
import { useVaultStore } from "../../vault/vaultStore";
import { useShellStore } from "../shellStore";
import { shellSettings } from "../preferences";
import { switchTheme } from "../themeActions";
import { Modal } from "./Modal";
import { ScriptingApiSection } from "../settings/ScriptingApiSection";
import { UpdatesSection } from "../settings/UpdatesSection";

const FONT_MIN = 10;
const FONT_MAX = 20;

interface Swatch {
  value: number;
  title: string;
  fill: string;
  outline: string;
}

const SWATCHES: Swatch[] = [
  { value: 0, title: "White", fill: "#ffffff", outline: "#ffffff" },
  { value: -1, title: "Black", fill: "#000000", outline: "var(--vellox-ink3)" },
  ...Array.from({ length: 12 }, (_, i) => ({
    value: i + 1,
    title: `Channel ${i + 1}`,
    fill: channelColour(i + 1),
    outline: channelColour(i + 1),
  })),
];

function TerminalSection() {
  const { size, rx, patch } = useShellStore(
    useShallow((s) => ({ size: s.terminalFontSize, rx: s.rxColourChannel, patch: s.patch })),
  );
  return (
    <section className="vx-settings-section">
      <div className="vx-section-heading">Terminal</div>
      <div className="vx-settings-row">
        <span>Font size</span>
        <span className="vx-stepper">
          <button type="button" className="vx-btn vx-btn-sq" onClick={() => patch({ terminalFontSize: Math.max(FONT_MIN, size - 1) })}>
            −
          </button>
          <span className="vx-stepper-value">{size}px</span>
          <button type="button" className="vx-btn vx-btn-sq" onClick={() => patch({ terminalFontSize: Math.min(FONT_MAX, size + 1) })}>
            +
          </button>
        </span>
      </div>
      <div className="vx-settings-row vx-settings-row-top">
        <span>RX text color</span>
        <span className="vx-swatches">
          {SWATCHES.map((s) => (
            <button
              key={s.value}
              type="button"
              title={s.title}
              aria-label={s.title}
              aria-pressed={rx === s.value}
              className="vx-swatch"
              style={{ background: s.fill, outline: rx === s.value ? `2px solid ${s.outline}` : "none" }}
              onClick={() => patch({ rxColourChannel: s.value })}
            />
          ))}
        </span>
      </div>
    </section>
  );
}

function ConnectionSection() {
  const { rate, patch } = useShellStore(useShallow((s) => ({ rate: s.defaultBaudRate, patch: s.patch })));
  return (
    <section className="vx-settings-section">
      <div className="vx-section-heading">Connection</div>
      <div className="vx-settings-row">
        <span>Default baud rate</span>
        <select
          className="vx-select"
          aria-label="Default baud rate"
          value={rate}
          onChange={(e) => {
            const value = Number(e.target.value);
            patch({ defaultBaudRate: value });
            shellSettings.defaultBaudRate.write(value);
          }}
        >
          {baud_rate_choices.map((r) => (
            <option key={r} value={r}>
              {r}
            </option>
          ))}
        </select>
      </div>
    </section>
  );
}

function VaultSection() {
  const path = useVaultStore((s) => s.vaultPath);
  return (
    <section className="vx-settings-section">
      <div className="vx-section-heading">Vault</div>
      <div className="vx-settings-label">Path</div>
      <div className="vx-path-box vx-select-all">{path || "Not initialized"}</div>
    </section>
  );
}

function AppearanceSection() {
  const theme = useShellStore((s) => s.theme);
  return (
    <section className="vx-settings-section">
      <div className="vx-section-heading">Appearance</div>
      <div className="vx-settings-row">
        <span>Theme</span>
        <span className="vx-segmented">
          <button type="button" title="Dark mode" aria-pressed={theme === "dark"} onClick={() => switchTheme("dark")}>
            <MoonIcon /> Dark
          </button>
          <button type="button" title="Light mode" aria-pressed={theme === "light"} onClick={() => switchTheme("light")}>
            <SunIcon /> Light
          </button>
        </span>
      </div>
    </section>
  );
}

export function SettingsDialog() {
  const open = useShellStore((s) => s.settingsOpen);
  const patch = useShellStore((s) => s.patch);
  if (!open) return null;
  return (
    <Modal title="Settings" onClose={() => patch({ settingsOpen: false })}>
      <TerminalSection />
      <ConnectionSection />
      <VaultSection />
      <AppearanceSection />
      <UpdatesSection />
      <ScriptingApiSection />
    </Modal>
  );
}
