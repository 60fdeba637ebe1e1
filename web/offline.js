// The page keeps its files for the times without a network (sw.js).
'use strict';

if ('serviceWorker' in navigator && location.protocol !== 'file:')
  navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline copy:', e.message));
