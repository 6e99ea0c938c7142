// Event subscriptions and timers started together and undone together. A subscription that answers
// after the undo is undone on arrival.

export interface Subscriptions {
  /** Keeps the unlisten function of a subscription once it arrives. */
  keep: (subscription: Promise<() => void>) => void;
  /** Keeps a stop function (a timer, a nested set). */
  add: (stop: () => void) => void;
  isGone: () => boolean;
  /** Undoes everything kept, and whatever arrives later. */
  stopAll: () => void;
}

export function subscriptions(): Subscriptions {
  let gone = false;
  const stops: Array<() => void> = [];
  const add = (stop: () => void) => {
    if (gone) stop();
    else stops.push(stop);
  };
  return {
    keep: (subscription) => {
      subscription.then(add).catch((failure: unknown) => console.error("event subscription failed:", failure));
    },
    add,
    isGone: () => gone,
    stopAll: () => {
      gone = true;
      for (const stop of stops.splice(0)) stop();
    },
  };
}
