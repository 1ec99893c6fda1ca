// Which key presses the extraction view acts on. Pure: fed plain records of the key and of
// the focused element, so the rules are tested without a browser.

export interface KeyPress {
  readonly key: string;
  readonly code?: string;
  readonly repeat: boolean;
  readonly shiftKey: boolean;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly altKey: boolean;
}

/** The focused element, as far as the key rules care. */
export interface FocusTarget {
  readonly tagName: string;
  /** An input's type attribute, lower case. */
  readonly type?: string;
  readonly isContentEditable?: boolean;
}

/** Input types that take no typing: keys pressed there still belong to the view. */
const NON_TEXT_INPUTS = new Set(["button", "checkbox", "radio", "range", "reset", "submit", "file", "color", "image"]);

/** Where typing goes: text fields, text areas and editable elements. */
export function isTypingTarget(target: FocusTarget | null | undefined): boolean {
  if (!target) return false;
  if (target.isContentEditable) return true;
  const tag = target.tagName.toUpperCase();
  if (tag === "TEXTAREA") return true;
  return tag === "INPUT" && !NON_TEXT_INPUTS.has((target.type ?? "text").toLowerCase());
}

/** Text fields, drop-downs, text areas and editable elements keep their keys. */
export function isEntryTarget(target: FocusTarget | null | undefined): boolean {
  return isTypingTarget(target) || target?.tagName.toUpperCase() === "SELECT";
}

const isSpace = (press: KeyPress) => press.key === " " || press.code === "Space";

/** Space toggles audition: not repeated, without Cmd, Ctrl or Alt, and not while typing. */
export function isAuditionSpace(press: KeyPress, target: FocusTarget | null | undefined): boolean {
  return isSpace(press) && !press.repeat && !press.metaKey && !press.ctrlKey && !press.altKey && !isEntryTarget(target);
}

export type HistoryKey = "undo" | "redo";

/** Ctrl+Z (Cmd+Z) undoes; Ctrl+Shift+Z and Ctrl+Y redo; text fields keep their own undo. */
export function historyKey(press: KeyPress, target: FocusTarget | null | undefined): HistoryKey | undefined {
  if (!(press.ctrlKey || press.metaKey) || press.altKey || isTypingTarget(target)) return undefined;
  const key = press.key.toLowerCase();
  if (key === "z") return press.shiftKey ? "redo" : "undo";
  if (key === "y" && !press.shiftKey) return "redo";
  return undefined;
}
