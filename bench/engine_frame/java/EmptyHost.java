import com.zentrik.research.vesk.core.jni.HostControllerImpl;

/** A host whose callbacks do nothing, and an empty method to call directly. */
public final class EmptyHost implements HostControllerImpl.Callbacks {
  public void empty(int id) {}
}
