// The first-run walkthrough: its cards, when it opens by itself and how its footer moves.
import { storedSetting } from "../common/storage";

/** Stored as "1" once the walkthrough was finished or skipped; any text but "" counts. */
export const ONBOARDED_SETTING = storedSetting(
  "serial_onboarded",
  false,
  (text) => text !== "",
  (done) => (done ? "1" : ""),
);

export interface OnboardingCard {
  icon: string;
  title: string;
  body: [string, string];
}

export const onboardingCards: readonly OnboardingCard[] = [
  {
    icon: "⬡",
    title: "Welcome to Vellox",
    body: [
      "A serial port monitor for engineers who care about their data.",
      "Connect any serial device, read its output live and keep every session on your own machine. No cloud, no accounts.",
    ],
  },
  {
    icon: "⚡",
    title: "Connect & auto-log",
    body: [
      "Pick a port and a baud rate in the toolbar and press Open session. Recording starts at once: there is no record button, and the amber bar above the input box shows it.",
      "Up to four ports can be open at a time, each in its own tab.",
    ],
  },
  {
    icon: "▤",
    title: "See it the way you need",
    body: [
      "The mode picker in the pane header switches between the console, a full VT-100 terminal, a hex dump, the plot and the Modbus and packet decoders.",
      "Split the pane to see two of them side by side.",
    ],
  },
  {
    icon: "🗂",
    title: "Save to your vault",
    body: [
      "Save in the recording bar names the session and puts it into your vault folder as plain files you can move, back up or export.",
      "What you never save stays under Auto Log.",
    ],
  },
  {
    icon: "⚙",
    title: "Then stop doing it by hand",
    body: [
      "Macros fire on a click, on a pattern in the output or on a timer, and highlight rules colour the lines that matter.",
      "⌘F filters, a right-click on a line pins a comment, and the ? in the toolbar opens the full guide.",
    ],
  },
];

/** The walkthrough opens by itself until it was finished or skipped once. */
export function showWalkthroughAtStart(): boolean {
  return !ONBOARDED_SETTING.read();
}

export function markOnboarded(): void {
  ONBOARDED_SETTING.write(true);
}

export interface WalkthroughFooter {
  /** "Skip" on a first run, "Close" from help; none on the last card. */
  leave: "Skip" | "Close" | null;
  back: boolean;
  main: "Next" | "Got it";
}

/** The footer of card `index` (0-based). */
export function walkthroughFooter(index: number, fromHelp: boolean): WalkthroughFooter {
  const last = index >= onboardingCards.length - 1;
  return {
    leave: last ? null : fromHelp ? "Close" : "Skip",
    back: index > 0,
    main: last ? "Got it" : "Next",
  };
}
