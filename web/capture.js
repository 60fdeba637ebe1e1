// The page's screenshot (F12 where the browser lets it through, and the
// button): the 640 x 350 screen as it stands, one PNG pixel per screen pixel
// in the EGA colours, downloaded as kelvora-YYYYMMDD-HHMMSS.png.
'use strict';

(() => {
  const kelvora = (window.KelvoraPage ??= {});

  // The local date and time in a file's name, as the window names its files.
  const stamp = (when = new Date()) => {
    const two = (n) => String(n).padStart(2, '0');
    return `${when.getFullYear()}${two(when.getMonth() + 1)}${two(when.getDate())}-` +
      `${two(when.getHours())}${two(when.getMinutes())}${two(when.getSeconds())}`;
  };

  // Offers `blob` as a download named `name`.
  const download = (blob, name) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  };

  kelvora.capture = {
    stamp,
    download,
    save() {
      // The screen's canvas holds the sixteen colours exactly; PNG keeps them.
      kelvora.picture.screen.toBlob((png) => {
        if (png) download(png, `kelvora-${stamp()}.png`);
      }, 'image/png');
    },
  };
  document.getElementById('screenshot')?.addEventListener('click', () => kelvora.capture.save());
})();
