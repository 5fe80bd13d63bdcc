package com.zentrik.orvane.apps.vzd.offline.backends;

/** The search natives but the last one: their registration must be refused. */
final class OfflineSearchLackingNative {
  private OfflineSearchLackingNative() {}

  native byte[] nativeInitController(String secureRoot, String bulkRoot);

  native void nativeDestroyController(long handle);

  native byte[][] nativeSearch(long handle, byte[] context, byte[] request);

  native byte[][] nativeSuggest(long handle, byte[] context, byte[] request);

  native byte[][] nativePlaceDetails(long handle, byte[] context, byte[] request);

  native byte[][] nativeLocationDetails(long handle, byte[] context, byte[] request);

  native void nativeProcessResourceFile(
      long handle, byte[] resourceId, String path, byte[] key, byte[] verification, byte[] params);

  native void nativeProcessCachedPlacesData(long handle, byte[] cachedPlaces);

  native void nativeDeleteCachedPlacesData(long handle);

  native long nativeOnRegionProcessed(long handle, byte[] regionId, byte[][] resourceIds);

  native void nativeDeleteRegion(long handle, byte[] regionId);

  native void nativeDeleteResources(long handle, byte[][] resourceIds);

  native void nativeOnProcessingFinished(long handle);

  native void nativeDeleteAllData(long handle);

  native boolean nativeHasActiveRegions(long handle);
}
