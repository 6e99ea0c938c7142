// The help window's pages: static content, drawn block by block.
export type HelpBlock =
  | { kind: "p"; text: string }
  | { kind: "steps"; items: string[] }
  | { kind: "rows"; items: { label: string; text: string }[] }
  | { kind: "keys"; items: { keys: string; text: string }[] }
  | { kind: "tip"; text: string };

export interface HelpPage {
  id: string;
  nav: string;
  title: string;
  blocks: HelpBlock[];
}

export const helpPages: readonly HelpPage[] = [
  {
    id: "start",
    nav: "Getting started",
    title: "Getting started",
    blocks: [
      { kind: "p", text: "Vellox records every session from the moment it opens. There is no record button to forget." },
      {
        kind: "steps",
        items: [
          "Pick your device from the port chip in the toolbar.",
          "Set the baud rate and, if your device needs them, the data bits, parity, stop bits and flow control.",
          "Press Open session. The amber recording bar appears above the input box.",
          "Type into the input box and press Enter to send; press Save in the recording bar to keep the session.",
        ],
      },
      {
        kind: "tip",
        text: "Unplugging a device does not end its session: when the same USB device comes back, Vellox reopens it by itself.",
      },
      { kind: "p", text: "You can keep up to four ports open at the same time, each in a tab of its own." },
    ],
  },
  {
    id: "views",
    nav: "Views",
    title: "Reading the output",
    blocks: [
      {
        kind: "p",
        text: "The mode picker in the pane header changes how a session is shown without losing anything, for live and recorded sessions alike.",
      },
      {
        kind: "rows",
        items: [
          { label: "Console", text: "Timestamped lines with ANSI colours, filter marks and rule tints." },
          { label: "TTY", text: "A full VT-100 terminal for shells, menus and boot loaders." },
          { label: "Hex", text: "Every received byte as a hex dump with its printable characters." },
          { label: "Plot", text: "Numbers printed by the device drawn live as channels." },
          { label: "Modbus", text: "Modbus RTU frames decoded with their checks." },
          { label: "Packet", text: "Binary frames split and decoded by packet types you define." },
        ],
      },
      {
        kind: "tip",
        text: "Use Console for line-based logs you want to read, filter and comment; use TTY when the device draws a screen or expects keystrokes.",
      },
    ],
  },
  {
    id: "send",
    nav: "Sending data",
    title: "Sending data",
    blocks: [
      {
        kind: "p",
        text: "The input box sends to the active port. The Input Mode button decides what your keys do.",
      },
      {
        kind: "rows",
        items: [
          { label: "Line mode", text: "Edit a whole line, then send it with Enter; earlier lines are in the history." },
          { label: "Raw mode", text: "Every key goes to the port as you press it, the way a terminal sends it." },
        ],
      },
      {
        kind: "p",
        text: "The line ending (\\n, \\r\\n, \\r or none) is chosen in the pane options menu (⋯). Hex input takes byte values such as 01 A0 FF.",
      },
      {
        kind: "rows",
        items: [
          { label: "Ctrl-C / D / Z", text: "Send the interrupt, end-of-file and suspend control bytes." },
          { label: "BREAK", text: "Hold the line in the break state for a moment." },
          { label: "Reset port", text: "Close and reopen the port with the same settings." },
        ],
      },
    ],
  },
  {
    id: "vault",
    nav: "Vault & logging",
    title: "Vault & logging",
    blocks: [
      {
        kind: "p",
        text: "Every session is written as ordinary files into the vault folder in your home folder. Nothing leaves your machine.",
      },
      {
        kind: "steps",
        items: [
          "Recording starts under Auto Log as soon as a session opens.",
          "Save gives the session a name and moves it into your vault.",
          "Sessions you never save stay in Auto Log.",
          "Organise sessions in the Vault sidebar: drag to move, double-click to rename, right-click for more.",
        ],
      },
      {
        kind: "p",
        text: "The vault's context menu reveals a session in your file manager or exports its log as .txt or .csv, with its notes and comments.",
      },
      { kind: "tip", text: "Clicking a saved session reopens it read-only in a historical tab." },
    ],
  },
  {
    id: "search",
    nav: "Search & rules",
    title: "Search, highlights & variables",
    blocks: [
      {
        kind: "p",
        text: "The live filter (⌘F) narrows the log to matching lines and highlights the matches; switch it to regular expressions for more control.",
      },
      {
        kind: "rows",
        items: [
          { label: "Highlight rules", text: "Colour every line that matches a pattern." },
          { label: "Variable extraction", text: "Pull named values out of the output and watch them change live." },
        ],
      },
      {
        kind: "p",
        text: "Both sit behind the Rules button in the pane header and apply to historical sessions as well.",
      },
    ],
  },
  {
    id: "notes",
    nav: "Notes & comments",
    title: "Notes & comments",
    blocks: [
      {
        kind: "rows",
        items: [
          { label: "Notes", text: "Free markdown notes for a whole session, saved as you type." },
          { label: "Comments", text: "A note pinned to one line of the log." },
        ],
      },
      { kind: "p", text: "Both are stored beside the log, in the session's folder." },
      {
        kind: "tip",
        text: "Open notes from the recording bar and comment a line with a right-click on it; ⌘Enter saves a comment.",
      },
    ],
  },
  {
    id: "macros",
    nav: "Macros",
    title: "Macros & automation",
    blocks: [
      {
        kind: "p",
        text: "Macros are saved text or hex payloads. Group them and drag them into order; the Macros icon of the left rail opens them.",
      },
      {
        kind: "rows",
        items: [
          { label: "Manual", text: "Sent when you click it." },
          { label: "Triggered", text: "Sent when a pattern appears in the received data." },
          { label: "Scheduled", text: "Sent again and again at a fixed interval." },
        ],
      },
    ],
  },
  {
    id: "tools",
    nav: "Tools",
    title: "Tools",
    blocks: [
      { kind: "p", text: "The Tools icon of the left rail opens the utility drawer." },
      {
        kind: "rows",
        items: [
          { label: "CRC calculator", text: "Compute CRCs from the usual presets or your own parameters." },
          { label: "File send", text: "Send a file to the port in chunks, with progress." },
        ],
      },
    ],
  },
  {
    id: "layout",
    nav: "Layout",
    title: "Split view & pop-out",
    blocks: [
      {
        kind: "p",
        text: "Splitting a pane shows one stream two ways at once; each half has its own mode picker.",
      },
      { kind: "rows", items: [{ label: "Pop out", text: "The ⧉ button moves a pane into a window of its own." }] },
      {
        kind: "p",
        text: "Switch sessions with the tabs or with ⌘[ and ⌘]. The status bar counts the lines and bytes of the active session.",
      },
    ],
  },
  {
    id: "api",
    nav: "Scripting API",
    title: "Scripting API",
    blocks: [
      {
        kind: "p",
        text: "Scripts can read and write your ports through a local WebSocket server, at ws://127.0.0.1:7825 unless you change it.",
      },
      {
        kind: "rows",
        items: [
          {
            label: "Enable it",
            text: "Settings → Scripting API. The server binds only to this machine and is not reachable from the network.",
          },
        ],
      },
      { kind: "p", text: "Incoming data reaches subscribed scripts in batches every 33 ms." },
    ],
  },
  {
    id: "keys",
    nav: "Shortcuts",
    title: "Keyboard shortcuts",
    blocks: [
      {
        kind: "keys",
        items: [
          { keys: "⌘K", text: "Open the selected port" },
          { keys: "⌘L", text: "Clear the screen (buffer is kept)" },
          { keys: "⌘F", text: "Search / filter the log" },
          { keys: "⌘↵", text: "Save an inline comment" },
          { keys: "Enter", text: "Send (line mode)" },
          { keys: "Esc", text: "Clear the input box (line mode)" },
        ],
      },
      { kind: "tip", text: "On Windows and Linux, Ctrl stands in for ⌘ everywhere above." },
    ],
  },
  {
    id: "about",
    nav: "About",
    title: "About Vellox",
    blocks: [
      {
        kind: "p",
        text: "Vellox is a serial monitor for reading, recording and talking to devices on serial ports, with every session kept on your own machine.",
      },
      {
        kind: "tip",
        text: "On its own, Vellox makes one request a few seconds after launch, to check for updates and notices; Settings → Updates turns it off. No session data, logs or vault contents ever leave your machine.",
      },
    ],
  },
];
