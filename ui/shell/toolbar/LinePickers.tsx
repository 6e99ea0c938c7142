import { useShallow } from "zustand/react/shallow";
import { useShellStore } from "../shellStore";

interface Choice<T> {
  value: T;
  label: string;
}

const DATA_BITS: Choice<number>[] = [5, 6, 7, 8].map((n) => ({ value: n, label: String(n) }));
const PARITY: Choice<string>[] = [
  { value: "none", label: "N" },
  { value: "even", label: "E" },
  { value: "odd", label: "O" },
];
const STOP_BITS: Choice<number>[] = [1, 2].map((n) => ({ value: n, label: String(n) }));
const FLOW: Choice<string>[] = [
  { value: "none", label: "No flow" },
  { value: "hardware", label: "RTS/CTS" },
  { value: "software", label: "XON/XOFF" },
];

function Picker<T extends string | number>(props: {
  title: string;
  value: T;
  choices: Choice<T>[];
  onPick: (value: T) => void;
}) {
  const { title, value, choices, onPick } = props;
  return (
    <select
      className="vx-mini-select"
      title={title}
      aria-label={title}
      value={String(value)}
      onChange={(e) => {
        const hit = choices.find((c) => String(c.value) === e.target.value);
        if (hit) onPick(hit.value);
      }}
    >
      {choices.map((c) => (
        <option key={String(c.value)} value={String(c.value)}>
          {c.label}
        </option>
      ))}
    </select>
  );
}

export function LinePickers() {
  const { dataBits, parity, stopBits, flowControl, patch } = useShellStore(
    useShallow((s) => ({
      dataBits: s.dataBits,
      parity: s.parity,
      stopBits: s.stopBits,
      flowControl: s.flowControl,
      patch: s.patch,
    })),
  );
  return (
    <>
      <Picker title="Data bits" value={dataBits} choices={DATA_BITS} onPick={(v) => patch({ dataBits: v })} />
      <Picker title="Parity" value={parity} choices={PARITY} onPick={(v) => patch({ parity: v })} />
      <Picker title="Stop bits" value={stopBits} choices={STOP_BITS} onPick={(v) => patch({ stopBits: v })} />
      <Picker title="Flow control" value={flowControl} choices={FLOW} onPick={(v) => patch({ flowControl: v })} />
    </>
  );
}
