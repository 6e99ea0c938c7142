import { Component, type ErrorInfo, type ReactNode } from "react";

interface Props {
  /** Names the view in the message. */
  name: string;
  children: ReactNode;
  /** A change of this value gives the view a fresh start (e.g. another session shown). */
  resetKey?: unknown;
}

interface State {
  failure: Error | null;
  resetKey: unknown;
}

/** Keeps a failing view's error inside that view instead of blanking the window. */
export class ErrorBoundary extends Component<Props, State> {
  override state: State = { failure: null, resetKey: this.props.resetKey };

  static getDerivedStateFromError(failure: unknown): Partial<State> {
    return { failure: failure instanceof Error ? failure : new Error(String(failure)) };
  }

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    return props.resetKey !== state.resetKey ? { failure: null, resetKey: props.resetKey } : null;
  }

  override componentDidCatch(failure: Error, info: ErrorInfo): void {
    console.error(`${this.props.name} failed:`, failure, info.componentStack);
  }

  override render(): ReactNode {
    const { failure } = this.state;
    if (!failure) return this.props.children;
    return (
      <div className="vx-view-error" role="alert">
        <div className="vx-view-error-title">{this.props.name} stopped working</div>
        <div className="vx-view-error-text">{failure.message}</div>
        <button type="button" className="vx-btn" onClick={() => this.setState({ failure: null })}>
          Try again
        </button>
      </div>
    );
  }
}
