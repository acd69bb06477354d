(define (problem d1) (:domain drain) (:init (h) (= (energy) 10)) (:goal (and (worked) (drained))))
