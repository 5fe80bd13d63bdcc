uniform highp mat4 view;
attribute highp vec2 position;
attribute mediump vec2 texCoordFrom;
attribute mediump vec2 texCoordTo;
varying mediump vec2 v_texCoordFrom;
varying mediump vec2 v_texCoordTo;

void main() {
  v_texCoordFrom = texCoordFrom;
  v_texCoordTo = texCoordTo;
  gl_Position = view * vec4(position, 0.0, 1.0);
}
