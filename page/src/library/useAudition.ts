// The library's audition: one streaming media element, made on the first audition and reused,
// looping whichever loop was chosen last. Space pauses and resumes it while the browser shows.

import { useCallback, useEffect, useRef, useState, type MutableRef } from "preact/hooks";
import type { FocusTarget } from "../extractor/keys.ts";
import type { CatalogueId } from "./catalogue.ts";
import { librarySpaceAction } from "./spaceKey.ts";
import { SERVICE_BASE, previewStreamUrl } from "./stream.ts";

export interface Audition {
  /** The asset whose loop is playing, or null. */
  playingId: CatalogueId | null;
  /** Plays the asset's loop, or pauses it when it is the playing one. */
  toggle(id: CatalogueId): void;
  pause(): void;
}

function focusOf(target: EventTarget | null): FocusTarget | null {
  if (!(target instanceof Element)) return null;
  return {
    tagName: target.tagName,
    type: target instanceof HTMLInputElement ? target.type : undefined,
    isContentEditable: target instanceof HTMLElement && target.isContentEditable,
  };
}

// A stream that fails to play leaves the row showing "⏸" until pressed again.
const start = (player: HTMLAudioElement) => void player.play().catch(() => undefined);

/** `home` is where the player element is kept while the browser shows. */
export function useAudition(home: MutableRef<HTMLElement | null>): Audition {
  const player = useRef<HTMLAudioElement | null>(null);
  const loadedId = useRef<CatalogueId | null>(null);
  const [playingId, setPlayingId] = useState<CatalogueId | null>(null);
  const playingNow = useRef<CatalogueId | null>(null);
  const setPlaying = (id: CatalogueId | null) => {
    playingNow.current = id;
    setPlayingId(id);
  };

  const pause = useCallback(() => {
    player.current?.pause();
    setPlaying(null);
  }, []);

  const toggle = useCallback((id: CatalogueId) => {
    if (playingNow.current === id) {
      pause();
      return;
    }
    let element = player.current;
    if (!element) {
      element = document.createElement("audio");
      element.className = "library-player";
      element.preload = "none";
      home.current?.append(element);
      player.current = element;
    }
    element.loop = true;
    element.src = previewStreamUrl(SERVICE_BASE, id);
    loadedId.current = id;
    setPlaying(id);
    start(element);
  }, []);

  useEffect(() => {
    // Preventing Space's key-down also keeps a focused button from being pressed by it.
    const onKeyDown = (event: KeyboardEvent) => {
      const action = librarySpaceAction(event, focusOf(event.target), {
        hasSource: player.current !== null && loadedId.current !== null,
        playing: playingNow.current !== null,
      });
      if (!action) return;
      event.preventDefault();
      if (action === "pause") pause();
      else if (player.current && loadedId.current !== null) {
        setPlaying(loadedId.current);
        start(player.current);
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      // Leaving the tab stops the loop and lets go of its stream.
      const element = player.current;
      if (element) {
        element.pause();
        element.removeAttribute("src");
        element.load();
      }
    };
  }, []);

  return { playingId, toggle, pause };
}
