// The extraction view as a drop target: counts nested drag enters and leaves to show the
// overlay, and hands the first dropped audio file to the view.

import type { ComponentChildren } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { isFileDrag, pickAudioFile, readDroppedFile, type DroppedFile } from "./audioFiles";
import "./drop.css";

export interface DropZoneProps {
  onFile(file: DroppedFile): void;
  onNoAudio(): void;
  children: ComponentChildren;
}

const dragTypes = (event: DragEvent): readonly string[] => Array.from(event.dataTransfer?.types ?? []);

export function DropZone({ onFile, onNoAudio, children }: DropZoneProps) {
  const depth = useRef(0);
  const [over, setOver] = useState(false);
  const callbacks = useRef({ onFile, onNoAudio });
  callbacks.current = { onFile, onNoAudio };

  useEffect(() => {
    const reset = () => {
      depth.current = 0;
      setOver(false);
    };
    // Crossing into another element fires its enter before the old one's leave, in one task.
    // Older WebKit gives every leave a null related element, so a leave right after an enter
    // is a crossing, not the drag leaving the window.
    let entering = false;
    const markEnter = () => {
      entering = true;
      setTimeout(() => (entering = false), 0);
    };
    const leaveWindow = (event: DragEvent) => {
      if (event.relatedTarget === null && !entering) reset();
    };
    // A file let go beside the view would make the web view open it in place of the page.
    const refuseElsewhere = (event: DragEvent) => {
      if (event.defaultPrevented || !isFileDrag(dragTypes(event))) return;
      event.preventDefault();
      if (event.dataTransfer && event.type === "dragover") event.dataTransfer.dropEffect = "none";
    };
    window.addEventListener("dragenter", markEnter);
    window.addEventListener("dragend", reset);
    window.addEventListener("drop", reset);
    window.addEventListener("dragleave", leaveWindow);
    window.addEventListener("dragover", refuseElsewhere);
    window.addEventListener("drop", refuseElsewhere);
    return () => {
      window.removeEventListener("dragenter", markEnter);
      window.removeEventListener("dragend", reset);
      window.removeEventListener("drop", reset);
      window.removeEventListener("dragleave", leaveWindow);
      window.removeEventListener("dragover", refuseElsewhere);
      window.removeEventListener("drop", refuseElsewhere);
    };
  }, []);

  return (
    <div
      class="drop-zone"
      data-drop-zone
      onDragEnter={(event) => {
        if (!isFileDrag(dragTypes(event))) return;
        event.preventDefault();
        depth.current += 1;
        setOver(true);
      }}
      onDragOver={(event) => {
        if (!isFileDrag(dragTypes(event))) return;
        event.preventDefault();
        if (event.dataTransfer) event.dataTransfer.dropEffect = "copy";
      }}
      onDragLeave={(event) => {
        if (!isFileDrag(dragTypes(event))) return;
        depth.current = Math.max(0, depth.current - 1);
        if (depth.current === 0) setOver(false);
      }}
      onDrop={(event) => {
        if (!isFileDrag(dragTypes(event))) return;
        event.preventDefault();
        depth.current = 0;
        setOver(false);
        const files = Array.from(event.dataTransfer?.files ?? []);
        const index = pickAudioFile(files);
        if (index < 0) callbacks.current.onNoAudio();
        else void readDroppedFile(files[index]).then((file) => callbacks.current.onFile(file));
      }}
    >
      {children}
      {over && (
        <div class="drop-overlay" data-drop-overlay>
          <span class="drop-overlay-text">Drop an audio loop to extract its groove</span>
        </div>
      )}
    </div>
  );
}
