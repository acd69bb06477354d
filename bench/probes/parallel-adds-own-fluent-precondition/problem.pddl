(define (problem addown1) (:domain addown)
  (:init (free))
  (:goal (and (done1) (done2))))
