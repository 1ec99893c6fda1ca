// Types the groove panels share with the view that mounts them.

import type { GrooveModel } from "../../groove";
import type { GestureToken } from "../../groove/history";

export type { GestureToken };

/** Progress 0-1 of the playing audition, or null; subscribe returns its unsubscribe. Motion is drawn by setting one attribute, never by re-rendering. */
export interface PlayheadSource {
  get(): number | null;
  subscribe(listener: () => void): () => void;
}

/** One edit of the groove model; calls with the same token form one undo step. */
export type PanelEdit = (change: (model: GrooveModel) => GrooveModel, gesture?: GestureToken) => void;
