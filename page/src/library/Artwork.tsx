// A pack's square artwork at the size it is shown; a picture that fails to load is hidden
// rather than drawn as a broken image.

import { sizedArtworkUrl } from "./catalogue.ts";

export function Artwork({ url, size, class: className }: { url?: string; size: number; class: string }) {
  const src = sizedArtworkUrl(url, size, window.devicePixelRatio);
  return (
    <div class={className}>
      {src && (
        <img
          key={src}
          src={src}
          alt=""
          draggable={false}
          onError={(event) => {
            event.currentTarget.hidden = true;
          }}
        />
      )}
    </div>
  );
}
