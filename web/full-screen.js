// Full screen (F11 and the button): the picture alone on a desktop; the
// whole page on a touch screen, so that the touch controls come along, laid
// out for the screen's orientation. On a touch screen in full screen the
// page also asks the browser to keep the orientation it has and the screen
// awake while a game is played, and lets go of both when the game is
// paused, the tab hidden, full screen left or the run over.
'use strict';

(() => {
  const kelvora = (window.KelvoraPage ??= {});
  const stage = document.getElementById('stage');
  const touch = () => document.body.classList.contains('touch');
  let wakeLock = null;  // the sentinel while the screen is kept awake, or its promise
  let locked = false;  // the orientation is kept

  const wanted = () => touch() && document.fullscreenElement === document.documentElement && !document.hidden &&
    !kelvora.keys?.paused && !!window.Module?.calledRun && !Module.page?.result;

  // Where the browser allows them only: each refusal leaves the game as it was.
  const hold = () => {
    if (wanted()) {
      if (!locked && screen.orientation?.lock) {
        locked = true;
        const type = screen.orientation.type?.startsWith('portrait') ? 'portrait' : 'landscape';
        screen.orientation.lock(type).catch(() => {
          locked = false;
        });
      }
      if (!wakeLock && navigator.wakeLock?.request) {
        const asked = navigator.wakeLock.request('screen').then((sentinel) => {
          // Let go of meanwhile: it is not kept.
          if (wakeLock !== asked || !wanted()) {
            sentinel.release();
            return;
          }
          wakeLock = sentinel;
          sentinel.addEventListener?.('release', () => {
            if (wakeLock === sentinel) wakeLock = null;
          });
        }, () => {
          if (wakeLock === asked) wakeLock = null;
        });
        wakeLock = asked;
      }
      return;
    }
    if (locked) {
      locked = false;
      try {
        screen.orientation.unlock();
      } catch {
        // Nothing was kept.
      }
    }
    if (wakeLock) {
      const held = wakeLock;
      wakeLock = null;
      if (held.release) Promise.resolve(held.release()).catch(() => {});
    }
  };

  const toggle = () => {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      const element = touch() ? document.documentElement : stage;
      element.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
    }
    document.getElementById('screen').focus();
  };

  document.addEventListener('fullscreenchange', hold);
  document.addEventListener('visibilitychange', hold);
  kelvora.keys?.watch(hold);
  kelvora.fullScreen = { toggle, hold };
})();
