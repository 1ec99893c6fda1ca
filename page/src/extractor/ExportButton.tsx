// The Export button: a click saves through the native dialog (or downloads in a plain
// browser); a drag hands the file to the native side, or carries a DownloadURL.

import { desktopShim } from "../bridge/shim";
import type { CurrentExport, ExtractorStore } from "./store";
import { EXPORT_TOOLTIP, downloadUrlData, exportButtonText } from "./texts";

function downloadInBrowser(file: CurrentExport): void {
  const url = URL.createObjectURL(new Blob([file.bytes as BlobPart], { type: file.mimeType }));
  const link = document.createElement("a");
  link.href = url;
  link.download = file.filename;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

export function ExportButton({ store, mapId }: { store: ExtractorStore; mapId: string }) {
  return (
    <button
      type="button"
      class="export-button"
      draggable
      title={EXPORT_TOOLTIP}
      data-tour="export"
      data-control="export"
      onClick={() => {
        const file = store.currentExport();
        if (!file) return;
        const shim = desktopShim();
        if (shim?.saveMidi) shim.saveMidi({ filename: file.filename, base64: file.base64 });
        else downloadInBrowser(file);
      }}
      onDragStart={(event) => {
        const file = store.currentExport();
        if (!file) return;
        const shim = desktopShim();
        if (shim?.startDragMidi) {
          // The native side takes it from here; the page's own drag would carry nothing useful.
          event.preventDefault();
          shim.startDragMidi({ filename: file.filename, base64: file.base64 });
          return;
        }
        event.dataTransfer?.setData("DownloadURL", downloadUrlData(file.mimeType, file.filename, file.base64));
        if (event.dataTransfer) event.dataTransfer.effectAllowed = "copy";
      }}
    >
      {exportButtonText(mapId)}
    </button>
  );
}
